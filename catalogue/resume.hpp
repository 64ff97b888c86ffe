// Bringing back an earlier window session (--resume): which journal, which
// of its keys, and the journal of the session that goes on.
#pragma once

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

// Replays `keys` without side effects: in a child process, headless, with
// its saves writing nothing and its messages going nowhere. The program's
// state lives in globals across its layers; a child throws all of it away
// at once, where a dry run in this process would have to put back each of
// them. Nothing when the child did not tell.
std::optional<ReplayOutcome> dry_run(std::span<const std::uint8_t> keys);

// Reads the key codes of a journal (or any key script) whole. On failure
// returns false and sets `reason` to why.
bool read_keys(const std::string& path, std::vector<std::uint8_t>& keys, std::string& reason);

// The keys that bring a session back: those of `file` when given, else of
// the newest journal not held by a running catalogue whose table was not
// empty when its session ended; in either case up to, not including, the
// key that ended it. On failure (no such journal, `file` unreadable)
// returns false and sets `problem` to the line to say.
bool keys_to_resume(const std::optional<std::string>& file, std::vector<std::uint8_t>& keys,
                    std::string& problem);

// The window with the journal of its session around it, the journal starting
// with `first_keys` (the keys of a session brought back).
std::unique_ptr<gfx::Frontend> with_journal(std::unique_ptr<gfx::Frontend> window,
                                            std::span<const std::uint8_t> first_keys);

}  // namespace catalogue
