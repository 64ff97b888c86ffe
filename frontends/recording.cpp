/*
 * Opens the file a session is recorded to, and wraps a front end so that each key is written there
 * before it is handed on. A regular file is emptied only when Recording takes it over. An error in
 * emptying or writing ends the recording, but keys and display calls still pass through.
 */
#include "frontends/recording.hpp"

#include "graphics/messages.hpp"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace frontends {

bool RecordFile::open(const std::string& path, std::string& reason)
{
    path_ = path;
    const files::Outcome opened = files::open_named(path.c_str(), file_);
    if (!opened.ok)
        reason = opened.reason();
    return opened.ok;
}

bool RecordFile::is_open_at(int fd) const
{
    // Device and inode together identify a file, so it is recognised under another path or through
    // a link too.
    struct stat other;
    return fstat(fd, &other) == 0 && other.st_dev == file_.info.st_dev &&
           other.st_ino == file_.info.st_ino;
}

void RecordFile::discard() const
{
    files::remove_created(file_);
}

Recording::Recording(std::unique_ptr<gfx::Frontend> inner, RecordFile file)
    : inner_(std::move(inner)), fd_(std::move(file.file_.fd)), path_(std::move(file.path_))
{
    // Another session recorded there goes now, not before: this one starts.
    if (S_ISREG(file.file_.info.st_mode) && ftruncate(fd_.get(), 0) != 0)
        failed_to_empty_ = errno;
}

std::optional<std::uint8_t> Recording::wait_key(const gfx::Surface& screen)
{
    // A failure noted in the constructor is told here, before the first key is awaited; the
    // exchange clears it so that it is told once.
    if (failed_to_empty_)
        stop(std::exchange(failed_to_empty_, 0));
    const std::optional<std::uint8_t> key = inner_->wait_key(screen);
    if (key && fd_) {
        ssize_t wrote;
        do
            wrote = write(fd_.get(), &*key, 1);
        while (wrote < 0 && errno == EINTR);
        // A write that returns 0 sets no errno, so EIO stands in as the reason.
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
    // With the descriptor gone, wait_key skips writing from now on, and the file ends at the last
    // key written.
    fd_.reset();
    // The reason goes into the text, so that standard error has it too.
    gfx::show_message("Recording stopped: cannot write " + path_ + ": " + std::strerror(error));
}

}  // namespace frontends
