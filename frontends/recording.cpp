#include "frontends/recording.hpp"


#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace frontends {

int Recording::open_file(const std::string& path, std::string& reason)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        reason = std::strerror(errno);
    return fd;
}

Recording::Recording(std::unique_ptr<gfx::Frontend> inner, int fd, std::string path)
    : WrappedFrontend(std::move(inner)), fd_(fd), path_(std::move(path))
{
}

Recording::~Recording()
{
    if (fd_ >= 0)
        close(fd_);
}

void Recording::begin_with(std::span<const std::uint8_t> keys)
{
    std::size_t done = 0;
    while (fd_ >= 0 && done < keys.size()) {
        const ssize_t wrote = write(fd_, keys.data() + done, keys.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            stop(wrote < 0 ? errno : EIO);
        else
            done += static_cast<std::size_t>(wrote);
    }
}

std::optional<std::uint8_t> Recording::wait_key(const gfx::Surface& screen)
{
    const std::optional<std::uint8_t> key = inner().wait_key(screen);
    if (key && fd_ >= 0) {
        ssize_t wrote;
        do
            wrote = write(fd_, &*key, 1);
        while (wrote < 0 && errno == EINTR);
        if (wrote != 1)
            stop(wrote < 0 ? errno : EIO);
    }
    return key;
}

void Recording::stop(int error)
{
    close(fd_);
    fd_ = -1;
    // On standard error and to the front end inside, as a message of the
    // program's would go, but past any replay around this one (whose
    // messages are the earlier session's), and also before the front end is
    // attached (a session brought back is recorded from the start). The
    // reason goes into the text, so that standard error has it too.
    const std::string text = "Recording stopped: cannot write " + path_ + ": " + std::strerror(error);
    std::fprintf(stderr, "%s\n", text.c_str());
    inner().show_message(text, {});
}

}  // namespace frontends
