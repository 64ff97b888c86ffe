// The journal of a window session: a front end around the window, writing
// every key code the program reads to the session's file in the journal
// folder (frontends/wrappers/journal_folder.hpp) as --record does, so that --keys
// replays it and --resume brings the session back after X, a closed window
// or a crash.
//
// Each key is written as it is read; the file is synced only when the
// window is about to wait for the user, its picture shown (the seam's idle
// work: so a paste or a replay costs no sync a key, and no sync delays the
// picture of a key), when the keys end and when the session ends (SIGINT,
// SIGTERM and SIGHUP end the window as a close does, through the
// destructor). The file is made at the first key, 0600, and held with flock
// until the session ends: a session that read no key leaves none. A journal
// that cannot be kept is said once in the window's message, never on
// standard error, and the session goes on without it.
#pragma once

#include "files/unique_fd.hpp"
#include "frontends/wrappers/wrapped_frontend.hpp"

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string>

namespace frontends {

// The calls the journal writes and syncs with: the system's, or a test's.
struct JournalCalls {
    ssize_t (*write)(int fd, const void* bytes, size_t size);
    int (*sync)(int fd);
};
JournalCalls system_journal_calls();

class Journal final : public WrappedFrontend, private gfx::IdleWork {
public:
    // Keeps the journal in `folder` (made if missing; earlier journals past
    // the newest ten removed). An empty folder: none can be kept, for
    // `problem`, which is told.
    Journal(std::unique_ptr<gfx::Frontend> inner, std::string folder, const std::string& problem,
            JournalCalls calls = system_journal_calls());
    ~Journal() override;
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Keys the program read before this session's own (an earlier session's,
    // given again): the journal starts with them.
    void begin_with(std::span<const std::uint8_t> keys);

    std::optional<std::uint8_t> wait_key(const gfx::Surface& screen) override;
    // Synced now, directly: the process ends without its destructor.
    void end_at_once() override;

    // The journal's file; empty before the first key or when none is kept.
    const std::string& path() const { return path_; }

private:
    void run() override { sync(); }
    bool append(const std::uint8_t* bytes, std::size_t size);
    bool create();
    void sync();
    void give_up(const std::string& reason);

    std::string folder_, path_;
    JournalCalls calls_;
    std::time_t started_;
    files::UniqueFd fd_;
    bool kept_ = true;      // false once it failed, or could not start
    bool unsynced_ = false;
};

// The journal of a window session around `window`, in the folder the
// environment names (frontends/wrappers/journal_folder.hpp).
std::unique_ptr<Journal> keep_journal(std::unique_ptr<gfx::Frontend> window);

}  // namespace frontends
