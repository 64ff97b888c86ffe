// Where the journals of window sessions lie and which of them are kept:
// $XDG_STATE_HOME/catalogue (or $HOME/.local/state/catalogue), one file
// YYYYMMDD-HHMMSS-PID.keys a session, holding its keys as --record writes
// them. A running session holds its journal with flock.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

namespace frontends {

// How many journals a session start leaves of the earlier ones.
inline constexpr std::size_t journals_kept = 10;

// The folder, from the environment: $XDG_STATE_HOME/catalogue where that is
// an absolute path, else $HOME/.local/state/catalogue. Empty when neither
// can be had; `reason` then says why.
std::string journal_folder(std::string& reason);

// Makes `folder` and any missing folder above it, each 0700. On failure
// returns false and sets `reason` ("PATH: WHY").
bool make_journal_folder(const std::string& folder, std::string& reason);

// A new session's journal name: its start in local time and the process id.
std::string journal_name(std::time_t started, pid_t pid);

// Whether `name` is of the form journal_name gives.
bool is_journal_name(const std::string& name);

// The journals in `folder` (full paths), newest first: by their last write,
// the name deciding between equal times. Other files are no journals.
std::vector<std::string> list_journals(const std::string& folder);

// Whether a running session holds the journal at `path`.
bool journal_held(const std::string& path);

// Removes the journals of `folder` past the `keep` newest, except those a
// running session holds.
void remove_old_journals(const std::string& folder, std::size_t keep = journals_kept);

}  // namespace frontends
