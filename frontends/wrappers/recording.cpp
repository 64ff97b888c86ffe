#include "frontends/wrappers/recording.hpp"

#include "files/write_check.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace frontends {

bool RecordFile::open(const std::string& path, std::string& reason)
{
    path_ = path;
    // A new or regular file's folder is checked as --export's is, so that
    // the two take the same names.
    bool other = false;
    files::Outcome opened = files::check_folder(path.c_str(), other);
    if (opened.ok)
        opened = files::open_named(path.c_str(), file_);
    if (!opened.ok)
        reason = opened.reason();
    return opened.ok;
}

bool RecordFile::is_open_at(int fd) const
{
    struct stat other;
    return fstat(fd, &other) == 0 && other.st_dev == file_.info.st_dev &&
           other.st_ino == file_.info.st_ino;
}

void RecordFile::discard() const
{
    files::remove_created(file_);
}

Recording::Recording(std::unique_ptr<gfx::Frontend> inner, RecordFile file)
    : WrappedFrontend(std::move(inner)), fd_(std::move(file.file_.fd)), path_(std::move(file.path_))
{
    // Another session recorded there goes now, not before: this one starts.
    // A log opened for appending keeps what it holds.
    if (S_ISREG(file.file_.info.st_mode) && !file.file_.appending && ftruncate(fd_.get(), 0) != 0)
        failed_to_empty_ = errno;
}

void Recording::begin_with(std::span<const std::uint8_t> keys)
{
    std::size_t done = 0;
    while (fd_ && done < keys.size()) {
        const ssize_t wrote = write(fd_.get(), keys.data() + done, keys.size() - done);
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
    if (failed_to_empty_)
        stop(std::exchange(failed_to_empty_, 0));
    const std::optional<std::uint8_t> key = inner().wait_key(screen);
    if (key && fd_) {
        ssize_t wrote;
        do
            wrote = write(fd_.get(), &*key, 1);
        while (wrote < 0 && errno == EINTR);
        if (wrote != 1)
            stop(wrote < 0 ? errno : EIO);
    }
    return key;
}

void Recording::stop(int error)
{
    fd_.reset();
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
