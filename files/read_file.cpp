/*
 * Reads a named file from start to end in pieces, up to a byte limit. The whole-file readers share
 * one template, which appends each piece to the caller's container; opening, checking and reading
 * happen in the piecewise reader alone. Pieces are handed over before the end is known, so a late
 * failure or overrun leaves the earlier ones with the caller.
 */
#include "files/read_file.hpp"

#include "files/unique_fd.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace files {
namespace {

template <typename Bytes>
ReadEnd read_all(const std::string& path, std::size_t limit, Bytes& bytes, std::string& reason,
                 Takes takes)
{
    bytes.clear();
    return read_file_in_pieces(
        path, limit, [&](std::string_view piece) { bytes.insert(bytes.end(), piece.begin(), piece.end()); },
        reason, takes);
}

}  // namespace

// One loop for every reader: reads in 64 KiB steps, again after a signal.
ReadEnd read_file_in_pieces(const std::string& path, std::size_t limit,
                            const std::function<void(std::string_view)>& take, std::string& reason,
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
    // A failed fstat leaves the mode zero, which is not a regular file either, so it is refused
    // here as well.
    if (takes == Takes::regular_files && !S_ISREG(info.st_mode)) {
        reason = "not a regular file";
        return ReadEnd::failed;
    }
    char buffer[1 << 16];
    std::size_t total = 0;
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
        total += static_cast<std::size_t>(got);
        // Tested before the piece is handed on, so `take` never gets more than `limit` bytes: with
        // a limit of 100000, a first piece of 65536 passes and a second of the same size is
        // dropped whole. Exactly `limit` bytes is still done.
        if (total > limit)
            return ReadEnd::too_long;
        // The view points into `buffer`, which the next read overwrites: `take` must copy what it
        // keeps.
        take(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
}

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
