// Where the journals of window sessions lie and which of them are kept:
// $XDG_STATE_HOME/catalogue (or $HOME/.local/state/catalogue), one file
// YYYYMMDD-HHMMSS-PID.keys a session (YYYYMMDD-HHMMSS-PID-N.keys where that
// name was taken, by a process of the same number in another PID namespace),
// holding its keys as --record writes them. A running session holds its
// journal with flock. A session that ended says how beside it, in
// NAME.keys.end: one line "entries N saved" or "entries N unsaved".
//
// Whose: only a folder of the effective user's that group and others cannot
// write to is read, and of it only the user's own files; a missing folder is
// made only inside one of the user's own (root with a user's HOME must not
// leave root's folders in it).
#pragma once

#include "frontends/wrappers/journal_end.hpp"

#include <sys/types.h>
#include <unistd.h>

#include <cstddef>
#include <ctime>
#include <span>
#include <string>
#include <vector>

namespace frontends {

// How many journals a session start leaves of the earlier ones (besides the
// newest with entries, whatever its age).
inline constexpr std::size_t journals_kept = 10;

// The folder, from the environment: $XDG_STATE_HOME/catalogue where that is
// an absolute path, else $HOME/.local/state/catalogue. Empty when neither
// can be had; `reason` then says why.
std::string journal_folder(std::string& reason);

// Makes `folder` and any missing folder above it, each 0700, each only
// inside a folder `user` owns; then checks that `folder` can be trusted
// (journal_folder_trusted). On failure returns false and sets `reason`
// ("PATH: WHY", "PATH belongs to another user").
bool make_journal_folder(const std::string& folder, std::string& reason, uid_t user = geteuid());

// Whether `folder` is a folder of `user`'s that group and others cannot
// write to; else false and `reason` ("FOLDER belongs to another user",
// "FOLDER can be written by others", "FOLDER: WHY").
bool journal_folder_trusted(const std::string& folder, std::string& reason, uid_t user = geteuid());

// A new session's journal name: its start in local time and the process id,
// with `counter` after them when it is not 0 (the plain name was taken).
std::string journal_name(std::time_t started, pid_t pid, unsigned counter = 0);

// Whether `name` is of the form journal_name gives.
bool is_journal_name(const std::string& name);

// The journals of `user` in `folder` (full paths), newest first: by their
// last write, the name deciding between equal times. Other files are no
// journals. Nothing when the folder is not to be trusted: `problem` then
// says why ("" when the folder is trusted or does not exist); another's
// file in a trusted folder is left out, and the first one named in
// `problem` ("F belongs to another user") while the others are still given.
// With their ends: list_journals_with_ends (journal_end.hpp).
std::vector<std::string> list_journals(const std::string& folder, std::string& problem,
                                       uid_t user = geteuid());

// The same, saying nothing of what was left out.
std::vector<std::string> list_journals(const std::string& folder, uid_t user = geteuid());

// Which of `newest_first` (as list_journals_with_ends gives them) pruning
// removes: none of the `keep` newest; past them, none that may be the newest
// whose table had entries at its end: the newest whose end says entries,
// and every one before it whose end is unknown. Indices, ascending.
std::vector<std::size_t> journals_to_remove(std::span<const ListedJournal> newest_first,
                                            std::size_t keep = journals_kept);

// Whether a running session holds the journal at `path`: only a lock that
// another holds says so (a flock that fails otherwise, ENOLCK on an NFS home,
// says nothing of another session).
bool journal_held(const std::string& path);

// Removes what journals_to_remove picks of `user`'s journals in `folder`,
// each with its end file; never one a running session holds or whose lock
// cannot be had, nor one that is not `user`'s.
void remove_old_journals(const std::string& folder, std::size_t keep = journals_kept,
                         uid_t user = geteuid());

}  // namespace frontends
