#include "frontends/wrappers/journal.hpp"

#include "files/system_calls.hpp"
#include "frontends/wrappers/journal_folder.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace frontends {
namespace {

// Names tried with a counter after the plain one is taken: a process of the
// same number in another PID namespace, sharing the folder, started within
// the same second.
constexpr unsigned most_counters = 1000;

}  // namespace

Journal::Journal(std::unique_ptr<gfx::Frontend> inner, std::string folder,
                 const std::string& problem, JournalSystem system)
    : WrappedFrontend(std::move(inner)), folder_(std::move(folder)), system_(system),
      started_(std::time(nullptr))
{
    if (folder_.empty()) {
        give_up(problem);
        return;
    }
    std::string reason;
    if (!make_journal_folder(folder_, reason, system_.user)) {
        give_up(reason);
        return;
    }
    remove_old_journals(folder_, journals_kept, system_.user);
}

Journal::~Journal()
{
    // The last sync, then the end file, both on the journal's thread.
    sync_.finish(kept_ ? &Journal::write_end : nullptr, this);
    // fd_ closes, and with it goes the lock.
}

void Journal::end_at_once()
{
    // Straight to the disk from this thread, the one time it syncs: no lock
    // (the journal's thread may hold its own), nothing but the sync itself.
    if (fd_)
        system_.sync(fd_.get());
    inner().end_at_once();
}

void Journal::begin_with(std::span<const std::uint8_t> keys)
{
    if (!keys.empty())
        append(keys.data(), keys.size());
}

std::optional<std::uint8_t> Journal::wait_key(const gfx::Surface& screen)
{
    const std::optional<std::uint8_t> key = inner().wait_key(screen);
    take_sync_failure();
    if (!key) {
        sync_.sync_now();
        return key;
    }
    append(&*key, 1);
    return key;
}

void Journal::show_table(std::span<const gfx::RowText> rows)
{
    entries_ = rows.size();
    inner().show_table(rows);
}

void Journal::show_unsaved(bool unsaved)
{
    unsaved_ = unsaved;
    inner().show_unsaved(unsaved);
}

bool Journal::append(const std::uint8_t* bytes, std::size_t size)
{
    if (!kept_ || (!fd_ && !create()))
        return false;
    while (size > 0) {
        const ssize_t wrote = system_.write(fd_.get(), bytes, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            give_up(path_ + ": " + std::strerror(wrote < 0 ? errno : EIO));
            return false;
        }
        bytes += wrote;
        size -= static_cast<std::size_t>(wrote);
        written_ += static_cast<std::size_t>(wrote);
    }
    sync_.wrote();
    return true;
}

// The file is made at the first key: a session that reads none leaves none.
bool Journal::create()
{
    std::string path;
    files::UniqueFd fd;
    for (unsigned counter = 0; !fd && counter < most_counters; ++counter) {
        path = folder_ + "/" + journal_name(started_, getpid(), counter);
        fd = files::UniqueFd(open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd && errno != EEXIST)
            break;
    }
    if (!fd) {
        give_up(path + ": " + std::strerror(errno));
        return false;
    }
    fd_ = std::move(fd);
    path_ = path;
    // 0600 whatever the umask; held while the session runs, so that --resume
    // of another catalogue leaves it alone. A lock the file system does not
    // give (ENOLCK) leaves the journal kept, only not held.
    fchmod(fd_.get(), 0600);
    int locked;
    do
        locked = files::sys::flock(files::sys::Call::lock_journal, fd_.get(), LOCK_EX);
    while (locked != 0 && errno == EINTR);
    files::UniqueFd folder(open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!sync_.start(fd_.get(), std::move(folder), system_.sync, std::chrono::milliseconds(system_.sync_gap_ms))) {
        give_up(path_ + ": no thread to sync it");
        return false;
    }
    return true;
}

// A sync that failed on the journal's thread is said here, on the program's.
void Journal::take_sync_failure()
{
    if (const int error = sync_.failure(); error != 0 && kept_)
        give_up(path_ + ": " + std::strerror(error));
}

// Said once, in the window's note: the inner front end's own, not the
// program's message, which would go to standard error as well. A file begun
// stays open, and so held, until the session ends: what it holds is a
// beginning of the session that another catalogue is not to bring back
// meanwhile. A file with nothing in it goes: it holds no session.
void Journal::give_up(const std::string& reason)
{
    if (!kept_)
        return;
    kept_ = false;
    if (fd_ && written_ == 0) {
        unlink(path_.c_str());
        path_.clear();
    }
    inner().show_note("Cannot keep the journal", reason);
}

// On the journal's thread, after its last sync.
void Journal::write_end(void* journal)
{
    const Journal& self = *static_cast<const Journal*>(journal);
    std::string reason;  // nobody to tell any more: the end stays unknown
    write_journal_end(self.path_, {static_cast<int>(self.entries_), !self.unsaved_}, reason,
                      {self.system_.write, self.system_.sync});
}

std::unique_ptr<Journal> keep_journal(std::unique_ptr<gfx::Frontend> window)
{
    std::string reason;
    std::string folder = journal_folder(reason);
    return std::make_unique<Journal>(std::move(window), std::move(folder), reason);
}

}  // namespace frontends
