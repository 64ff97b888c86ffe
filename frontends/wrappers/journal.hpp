// The journal of a window session: a front end around the window, writing
// every key code the program reads to the session's file in the journal
// folder (frontends/wrappers/journal_folder.hpp) as --record does, so that --keys
// replays it and --resume brings the session back after X, a closed window
// or a crash.
//
// Each key is written as it is read (a kill -9 loses none); the sync to the
// disk never runs on the program's thread: the journal's own thread
// (frontends/journal_sync.hpp), started at the first key, syncs a few times
// a second at most while keys come, within a second of the last one, at the
// end of the keys and when the session ends (SIGINT, SIGTERM and SIGHUP end
// the window as a close does, through the destructor). At its end a session
// records how many entries its table had, saved or not, beside the journal
// (NAME.keys.end), after the last sync. The file is made at the first key,
// 0600, under a name no other process has (O_EXCL, a counter where the name
// was taken), and held with flock until the session ends: a session that
// read no key leaves none. A journal that cannot be kept is said once in the
// window's note, never on standard error, and leaves no empty file; the
// session goes on without it.
#pragma once

#include "files/unique_fd.hpp"
#include "frontends/wrappers/journal_sync.hpp"
#include "frontends/wrappers/wrapped_frontend.hpp"

#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <span>
#include <string>

namespace frontends {

// What the journal asks of the system: the calls it writes and syncs with
// (the system's, or a test's; `sync` only ever on the journal's own thread),
// whose folder and files it keeps, and the least time between two syncs.
struct JournalSystem {
    ssize_t (*write)(int fd, const void* bytes, size_t size) = ::write;
    int (*sync)(int fd) = ::fdatasync;
    uid_t user = geteuid();
    int sync_gap_ms = 250;
};

class Journal final : public WrappedFrontend {
public:
    // Keeps the journal in `folder` (made if missing; earlier journals past
    // those kept removed). An empty folder: none can be kept, for `problem`,
    // which is told.
    Journal(std::unique_ptr<gfx::Frontend> inner, std::string folder, const std::string& problem,
            JournalSystem system = {});
    ~Journal() override;
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // Keys the program read before this session's own (an earlier session's,
    // given again): the journal starts with them.
    void begin_with(std::span<const std::uint8_t> keys);

    std::optional<std::uint8_t> wait_key(const gfx::Surface& screen) override;
    // The table's size and whether it is saved, for the end file.
    void show_table(std::span<const gfx::RowText> rows) override;
    void show_unsaved(bool unsaved) override;
    // Synced now, directly: the process ends without its destructor.
    void end_at_once() override;

    // The journal's file; empty before the first key or when none is kept.
    const std::string& path() const { return path_; }

private:
    bool append(const std::uint8_t* bytes, std::size_t size);
    bool create();
    void take_sync_failure();
    void give_up(const std::string& reason);
    static void write_end(void* journal);

    std::string folder_, path_;
    JournalSystem system_;
    std::time_t started_;
    files::UniqueFd fd_;
    JournalSync sync_;  // after fd_: its thread ends before the file closes
    bool kept_ = true;  // false once it failed, or could not start
    std::size_t written_ = 0;
    std::size_t entries_ = 0;
    bool unsaved_ = false;
};

// The journal of a window session around `window`, in the folder the
// environment names (frontends/wrappers/journal_folder.hpp).
std::unique_ptr<Journal> keep_journal(std::unique_ptr<gfx::Frontend> window);

}  // namespace frontends
