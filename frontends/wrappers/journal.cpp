#include "frontends/wrappers/journal.hpp"

#include "frontends/wrappers/journal_folder.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace frontends {

JournalCalls system_journal_calls() { return {::write, ::fdatasync}; }

Journal::Journal(std::unique_ptr<gfx::Frontend> inner, std::string folder,
                 const std::string& problem, JournalCalls calls)
    : WrappedFrontend(std::move(inner)), folder_(std::move(folder)), calls_(calls),
      started_(std::time(nullptr))
{
    gfx::set_idle_work(this);
    if (folder_.empty()) {
        give_up(problem);
        return;
    }
    std::string reason;
    if (!make_journal_folder(folder_, reason)) {
        give_up(reason);
        return;
    }
    remove_old_journals(folder_);
}

Journal::~Journal()
{
    gfx::set_idle_work(nullptr);
    if (fd_ && unsynced_)
        calls_.sync(fd_.get());
    // fd_ closes, and with it goes the lock.
}

void Journal::end_at_once()
{
    // Straight to the disk: no lock, nothing but the sync itself.
    if (fd_)
        calls_.sync(fd_.get());
    inner().end_at_once();
}

void Journal::begin_with(std::span<const std::uint8_t> keys)
{
    if (!keys.empty())
        append(keys.data(), keys.size());
}

std::optional<std::uint8_t> Journal::wait_key(const gfx::Surface& screen)
{
    // What was written is synced when the window is about to sit waiting
    // (run(), through the seam's idle work).
    const std::optional<std::uint8_t> key = inner().wait_key(screen);
    if (!key) {
        sync();
        return key;
    }
    append(&*key, 1);
    return key;
}

bool Journal::append(const std::uint8_t* bytes, std::size_t size)
{
    if (!kept_ || (!fd_ && !create()))
        return false;
    while (size > 0) {
        const ssize_t wrote = calls_.write(fd_.get(), bytes, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            give_up(path_ + ": " + std::strerror(wrote < 0 ? errno : EIO));
            return false;
        }
        bytes += wrote;
        size -= static_cast<std::size_t>(wrote);
        unsynced_ = true;
    }
    return true;
}

// The file is made at the first key: a session that reads none leaves none.
bool Journal::create()
{
    const std::string path = folder_ + "/" + journal_name(started_, getpid());
    files::UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd) {
        give_up(path + ": " + std::strerror(errno));
        return false;
    }
    fd_ = std::move(fd);
    path_ = path;
    // 0600 whatever the umask; held while the session runs, so that --resume
    // of another catalogue leaves it alone.
    fchmod(fd_.get(), 0600);
    int locked;
    do
        locked = flock(fd_.get(), LOCK_EX);
    while (locked != 0 && errno == EINTR);
    // The name stands on the disk as well as the keys to come.
    if (const files::UniqueFd dir(open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir)
        fsync(dir.get());
    return true;
}

void Journal::sync()
{
    if (!fd_ || !unsynced_)
        return;
    unsynced_ = false;
    if (calls_.sync(fd_.get()) != 0)
        give_up(path_ + ": " + std::strerror(errno));
}

// Said once, in the window's message: the inner front end's own, not the
// program's, which would go to standard error as well. A file begun stays
// open, and so held, until the session ends: what it holds is a beginning of
// the session that another catalogue is not to bring back meanwhile.
void Journal::give_up(const std::string& reason)
{
    if (!kept_)
        return;
    kept_ = false;
    unsynced_ = false;
    inner().show_message("Cannot keep the journal", reason);
}

std::unique_ptr<Journal> keep_journal(std::unique_ptr<gfx::Frontend> window)
{
    std::string reason;
    std::string folder = journal_folder(reason);
    return std::make_unique<Journal>(std::move(window), std::move(folder), reason);
}

}  // namespace frontends
