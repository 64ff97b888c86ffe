// How a journal's session ended, recorded beside it by the session itself
// (NAME.keys.end: one line "entries N saved" or "entries N unsaved"), so that
// finding the newest session with entries replays only the journals of
// sessions that never ended (killed, their display lost).
//
// The journal's own side (writing the end file at a session's end) is the
// journal's; these are the calls that read it, under the names the journal
// folder gives them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frontends {

// The name of the file beside the journal `path` that says how its session
// ended: the journal's name with ".end" appended.
std::string journal_end_path(const std::string& path);

// How a session ended: the table's rows at its end, saved or not.
struct JournalEnd {
    int entries = 0;
    bool saved = false;
    bool operator==(const JournalEnd&) const = default;
};

// The line an end file holds ("entries 12 unsaved\n"), and back: nothing
// for a text that is no such line (a torn write: the session's end unknown).
std::string journal_end_line(const JournalEnd& end);
std::optional<JournalEnd> parse_journal_end(std::string_view text);

// A journal of the folder, and how its session ended: nothing known for a
// session that never ended or whose end file is missing or unreadable.
struct ListedJournal {
    std::string path;
    std::optional<JournalEnd> end;
};

// The journals in `folder`, newest first (as list_journals gives them), each
// with its end when one was recorded. `problem` is "" here: a folder that
// cannot be listed has no journals.
std::vector<ListedJournal> list_journals_with_ends(const std::string& folder, std::string& problem);

}  // namespace frontends
