// How a journal's session ended, recorded beside it by the session itself
// (NAME.keys.end: one line "entries N saved" or "entries N unsaved", 0600),
// so that finding the newest session with entries replays only the journals
// of sessions that never ended (killed, their display lost), and pruning
// keeps that one whatever its age. Written by the journal at its session's
// end, read by the search for the last session; only the user's own end
// files count.
#pragma once

#include <sys/types.h>
#include <unistd.h>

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

// The calls an end file is written and synced with: the system's, or a test's.
struct JournalEndCalls {
    ssize_t (*write)(int fd, const void* bytes, size_t size) = ::write;
    int (*sync)(int fd) = ::fdatasync;
};

// Writes the end file of the journal `path` (0600, a name that must be
// free) and syncs it to the disk. On failure returns false, leaves no end
// file and sets `reason`. A session writes its own at its end; the search
// for the newest session with entries may write one for a journal it
// replayed whose session never ended, so that it is not replayed again and
// pruning can tell.
bool write_journal_end(const std::string& path, const JournalEnd& end, std::string& reason,
                       const JournalEndCalls& calls = {});

// A journal of the folder, and how its session ended: nothing known for a
// session that never ended (killed, its display lost) or whose end file is
// missing, unreadable or another user's; only replaying its keys tells then.
struct ListedJournal {
    std::string path;
    std::optional<JournalEnd> end;
};

// The journals of `user` in `folder`, newest first, each with its end when
// one was recorded: list_journals (journal_folder.hpp) with their ends, and
// its `problem` (why the folder or a file in it was not read, "" when
// nothing was left out). What --resume and the offer of the last session
// search: the newest with entries is the first whose end has entries > 0,
// unless a journal before it has no end, which must be replayed to know.
std::vector<ListedJournal> list_journals_with_ends(const std::string& folder, std::string& problem,
                                                   uid_t user = geteuid());

}  // namespace frontends
