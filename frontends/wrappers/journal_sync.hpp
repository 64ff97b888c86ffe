// The journal's sync to the disk, on a thread of its own, so that no key
// waits for the disk on the program's thread (an SD card, a spun-down
// laptop disk or an NFS home take tens of milliseconds a sync).
//
// The program's thread only says that it wrote: a lock and a flag, with no
// system call unless the thread rests, and no allocation. The thread syncs
// at once when told after a rest, then rests `gap` before the next sync, so
// that a typist costs a few syncs a second and the last key stands on the
// disk within a gap (and a sync) of it. The end of the keys cuts the rest
// short; the end of the session syncs what is left and then runs the last
// work given (the end file), still on that thread.
#pragma once

#include "files/unique_fd.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace frontends {

class JournalSync {
public:
    using SyncCall = int (*)(int fd);
    using LastWork = void (*)(void* context);

    JournalSync() = default;
    ~JournalSync() { finish(nullptr, nullptr); }
    JournalSync(const JournalSync&) = delete;
    JournalSync& operator=(const JournalSync&) = delete;

    // Starts the thread for `fd` (not owned), and `folder` (owned: synced
    // once after the file's first sync, so that the file's name stands on
    // the disk too). Once only; false when no thread could be started.
    bool start(int fd, files::UniqueFd folder, SyncCall sync, std::chrono::milliseconds gap);
    bool started() const { return thread_.joinable(); }

    // Bytes were written that are to stand on the disk soon.
    void wrote();
    // ... now, without waiting out the rest: the keys ended.
    void sync_now();

    // The errno of the first sync that failed, 0 while none did; the thread
    // syncs no more after one.
    int failure() const { return failure_.load(std::memory_order_relaxed); }

    // Syncs what is left, then runs `last` (unless a sync failed) on the
    // thread, and ends it. Does nothing when not started or finished already.
    void finish(LastWork last, void* context);

private:
    void run();

    int fd_ = -1;
    files::UniqueFd folder_;
    SyncCall sync_ = nullptr;
    std::chrono::milliseconds gap_{0};
    LastWork last_ = nullptr;
    void* context_ = nullptr;

    std::mutex mutex_;
    std::condition_variable woken_;
    bool unsynced_ = false;  // written since the last sync began
    bool resting_ = false;   // the thread waits for a write
    bool now_ = false;       // the rest is cut short
    bool stopping_ = false;
    std::atomic<int> failure_{0};
    std::thread thread_;
};

}  // namespace frontends
