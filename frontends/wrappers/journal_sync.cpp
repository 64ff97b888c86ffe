#include "frontends/wrappers/journal_sync.hpp"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <system_error>

namespace frontends {

bool JournalSync::start(int fd, files::UniqueFd folder, SyncCall sync, std::chrono::milliseconds gap)
{
    if (thread_.joinable())
        return true;
    fd_ = fd;
    folder_ = std::move(folder);
    sync_ = sync;
    gap_ = gap;
    // The thread takes no signal: the ending ones are the window's to
    // relay, and none is to break a sync off.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &before);
    try {
        thread_ = std::thread(&JournalSync::run, this);
    } catch (const std::system_error&) {
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return thread_.joinable();
}

void JournalSync::wrote()
{
    bool wake;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        unsynced_ = true;
        wake = resting_;
        resting_ = false;  // one wake is enough
    }
    if (wake)
        woken_.notify_one();
}

void JournalSync::sync_now()
{
    if (!thread_.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        now_ = true;
    }
    woken_.notify_one();
}

void JournalSync::finish(LastWork last, void* context)
{
    if (!thread_.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        last_ = last;
        context_ = context;
        stopping_ = true;
    }
    woken_.notify_one();
    thread_.join();
}

void JournalSync::run()
{
    bool folder_synced = false;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        resting_ = true;
        woken_.wait(lock, [this] { return unsynced_ || stopping_; });
        resting_ = false;
        if (unsynced_ && failure() == 0) {
            unsynced_ = false;
            lock.unlock();
            int error = 0;
            if (sync_(fd_) != 0)
                error = errno != 0 ? errno : EIO;
            else if (!folder_synced && folder_) {
                // Once: the name then stands as well. A folder that cannot
                // be synced loses no key that is not lost with the file.
                sync_(folder_.get());
                folder_synced = true;
            }
            lock.lock();
            if (error != 0)
                failure_.store(error, std::memory_order_relaxed);
        }
        unsynced_ = unsynced_ && failure() == 0;
        if (stopping_ && !unsynced_)
            break;
        // At most one sync a gap, unless the keys or the session ended.
        woken_.wait_for(lock, gap_, [this] { return now_ || stopping_; });
        now_ = false;
    }
    const LastWork last = failure() == 0 ? last_ : nullptr;
    void* const context = context_;
    lock.unlock();
    if (last)
        last(context);
}

}  // namespace frontends
