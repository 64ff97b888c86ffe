#include "files/read_file.hpp"

#include "files/unique_fd.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace files {
namespace {

// One loop for both kinds of buffer: reads in 64 KiB steps, again after a
// signal.
template <typename Bytes>
ReadEnd read_all(const std::string& path, std::size_t limit, Bytes& bytes, std::string& reason,
                 Takes takes)
{
    // Without waiting for a writer, when only a regular file will be read.
    const int wait = takes == Takes::regular_files ? O_NONBLOCK : 0;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | wait);
    if (fd < 0) {
        reason = std::strerror(errno);
        return ReadEnd::failed;
    }
    const UniqueFd owned(fd);
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        reason = std::strerror(EISDIR);
        return ReadEnd::failed;
    }
    if (takes == Takes::regular_files && !S_ISREG(info.st_mode)) {
        reason = "not a regular file";
        return ReadEnd::failed;
    }
    bytes.clear();
    typename Bytes::value_type buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            reason = std::strerror(errno);
            return ReadEnd::failed;
        }
        if (got == 0)
            return ReadEnd::done;
        if (bytes.size() + static_cast<std::size_t>(got) > limit)
            return ReadEnd::too_long;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
}

}  // namespace

ReadEnd read_whole_file(const std::string& path, std::size_t limit, std::string& bytes,
                        std::string& reason, Takes takes)
{
    return read_all(path, limit, bytes, reason, takes);
}

ReadEnd read_whole_file(const std::string& path, std::size_t limit, std::vector<std::uint8_t>& bytes,
                        std::string& reason, Takes takes)
{
    return read_all(path, limit, bytes, reason, takes);
}

}  // namespace files
