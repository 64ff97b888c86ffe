#include "frontends/recording.hpp"

#include "graphics/messages.hpp"

#include <cerrno>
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
    : inner_(std::move(inner)), fd_(fd), path_(std::move(path))
{
}

Recording::~Recording()
{
    if (fd_ >= 0)
        close(fd_);
}

std::optional<std::uint8_t> Recording::wait_key(const gfx::Surface& screen)
{
    const std::optional<std::uint8_t> key = inner_->wait_key(screen);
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

void Recording::show_message(std::string_view text, std::string_view reason)
{
    inner_->show_message(text, reason);
}
void Recording::show_prompt(std::string_view prompt) { inner_->show_prompt(prompt); }
void Recording::show_table(std::span<const gfx::RowText> rows) { inner_->show_table(rows); }
void Recording::show_unsaved(bool unsaved) { inner_->show_unsaved(unsaved); }

void Recording::stop(int error)
{
    close(fd_);
    fd_ = -1;
    // The reason goes into the text, so that standard error has it too.
    gfx::show_message("Recording stopped: cannot write " + path_ + ": " + std::strerror(error));
}

}  // namespace frontends
