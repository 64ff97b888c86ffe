// Bringing back an earlier window session (--resume, the window's offer):
// which journal, which of its keys, and the journal of the session that
// goes on.
#pragma once

#include "frontends/wrappers/journal.hpp"
#include "seam/frontend.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace catalogue {

// What a session's keys leave when the program is given them again.
struct ReplayOutcome {
    int entries = 0;            // in the table at the end
    std::size_t keys_read = 0;  // before the program stopped reading
    bool ended_by_x = false;    // the last key read ended it (an X read as a command)
};

// Replays `keys` without side effects, in this process: headless, its saves
// writing nothing, its messages going nowhere (not to standard error
// either), with the record table at its start before and after, and the
// screen, the drawing state, the closegraph hook and the attached front end
// put aside meanwhile and back after. For while the program has read no key
// of its own: before its window, or before its first key. When `watched`
// (the window, while it waits) says the session is ending (a signal), the
// run stops at the next key: its outcome then tells nothing.
ReplayOutcome dry_run(std::span<const std::uint8_t> keys, const gfx::Frontend* watched = nullptr);

// Reads the key codes of a journal whole: a regular file only (a FIFO or a
// device would keep the window from ever opening). On failure returns false
// and sets `reason` to why.
bool read_keys(const std::string& path, std::vector<std::uint8_t>& keys, std::string& reason);

// An earlier session to bring back.
struct LastSession {
    std::string journal;
    std::vector<std::uint8_t> keys;  // up to, not including, the key that ended it
    int entries = 0;                 // at its end
    bool saved = false;              // as its end file says; one that never ended: not
};

// What a search of the journal folder found.
struct SessionSearch {
    std::optional<LastSession> found;
    // "cannot read F: REASON" for each journal that could not be read.
    std::vector<std::string> unread;
    // Why nothing was found, when nothing was.
    std::string problem;
};

// The newest journal not held by a running catalogue whose table was not
// empty when its session ended: newest first, a session that ended known by
// the end it recorded, one that never ended (killed, its display lost) by a
// dry run of its keys, stopping at the first with entries. A search that
// `watched` (as for dry_run) ends finds nothing.
SessionSearch find_last_session(const gfx::Frontend* watched = nullptr);

// The keys that bring a session back: those of `file` when given, else of
// the session find_last_session finds; in either case up to, not including,
// the key that ended it. On failure (nothing found, `file` unreadable)
// returns false and sets `problem` to the line to say. `unread` gets a line
// for each journal of the search that could not be read.
bool keys_to_resume(const std::optional<std::string>& file, std::vector<std::uint8_t>& keys,
                    std::string& problem, std::vector<std::string>& unread);

// The window with the journal of its session around it, the journal starting
// with `first_keys` (the keys of a session brought back).
std::unique_ptr<frontends::Journal> with_journal(std::unique_ptr<gfx::Frontend> window,
                                                 std::span<const std::uint8_t> first_keys);

}  // namespace catalogue
