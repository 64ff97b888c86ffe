/*
 * Reads a descriptor through a buffer and hands out one byte a call, reading again only when the
 * buffer is used up. End of input and a failed read both set ended_, after which no further read
 * is tried.
 */
#include "frontends/script/key_script.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace frontends {

files::UniqueFd KeyScript::open_source(const std::string& path, std::string& reason)
{
    // Standard input is duplicated, so that closing the returned descriptor leaves descriptor 0
    // open.
    files::UniqueFd fd(path == "-" ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0) : open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        reason = std::strerror(errno);
        return fd;
    }
    struct stat info;
    // Opening a directory read-only succeeds, so without this test the failure would come only at
    // the first read.
    if (fstat(fd.get(), &info) == 0 && S_ISDIR(info.st_mode)) {
        reason = std::strerror(EISDIR);
        return {};
    }
    return fd;
}

std::optional<std::uint8_t> KeyScript::wait_key(const gfx::Surface& /*screen*/)
{
    while (next_ == end_) {
        if (ended_)
            return std::nullopt;
        const ssize_t got = read(fd_.get(), buffer_.data(), buffer_.size());
        if (got > 0) {
            next_ = 0;
            end_ = static_cast<std::size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            if (got < 0) {
                std::fprintf(stderr, "catalogue: cannot read keys: %s\n", std::strerror(errno));
                read_failed_ = true;
            }
            ended_ = true;
        }
    }
    return buffer_[next_++];
}

}  // namespace frontends
