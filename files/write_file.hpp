// Writing a whole file so that a failure at any step leaves what stood there
// before as it was: the new bytes go to a new file beside it (unnamed until
// complete), synced, then renamed over it, and the directory synced. The
// program ignores SIGXFSZ, so a file size limit is a failed write like any.
#pragma once

#include "files/outcome.hpp"

#include <span>

namespace files {

// What else a file may be written as, beyond a new file renamed over it.
struct Rules {
    // Where the directory takes no new file but the file itself may be
    // written: write it where it stands (see write_in_place).
    bool in_place_fallback = false;
    // A device or FIFO at the path is written directly, as the user named it;
    // without this it is refused, "not a regular file". With it, a name that
    // leads through one of /proc's descriptor links (/dev/stdout, /dev/fd/3)
    // is written as the kernel opens it: into the pipe or device there, or
    // over the regular file from its start (no truncation before), which is
    // then cut to the new length; at its end, never cut, where our
    // descriptor was opened for appending (`>> log`).
    bool into_non_regular = false;
    // The temporary names a dead save left beside the file are removed
    // first (see remove_dead_saves).
    bool remove_dead_saves = false;
};

// Replaces the file at `path` with `bytes`. Symbolic links are followed (the
// link stays; see find_place), a directory is refused. A file that stood
// there keeps its permission bits, owner and group (where the user may not
// give them: written in place with in_place_fallback, else the user's own
// without its set-ID bits); a new one gets 0666 less the umask. A
// write-protected file is refused, as opening it would be.
Outcome replace_file(const char* path, std::span<const char> bytes, Rules rules);

// Writes `bytes` to a file of a name that was free: the first of
// name_for(1, name), name_for(2, name), ... in the current directory. On
// success `name` holds the one used.
using NameFor = void (*)(unsigned number, std::span<char> name);
Outcome create_first_free(NameFor name_for, std::span<char> name, std::span<const char> bytes);

}  // namespace files
