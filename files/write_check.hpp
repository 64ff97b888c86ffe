// Checking at a run's start the names it is to write at its end (--export,
// --record), so that one that cannot be written is said before any window,
// not after the work is done.
#pragma once

#include "files/named_file.hpp"
#include "files/outcome.hpp"

namespace files {

// Whether the folder of `path` takes the file, where the file goes through
// it (a new or regular file: the folder is there, may be written and
// searched, and the file itself may be written). Anything else the user
// named (a device, a FIFO, a descriptor link such as /dev/stdout) is not
// looked at here and sets `other` instead. Fails at the opening stage.
Outcome check_folder(const char* path, bool& other);

// Whether `path` can be written as replace_file writes a name the user gave
// (Rules::into_non_regular): a new or regular file as check_folder checks
// it; anything else opened as it will be written and held open in `held`
// until then, so that a FIFO's reader, which sees the end of the file when
// the last writer closes, stays for the write.
Outcome check_writable(const char* path, NamedFile& held);

// Whether writing `a` and `b` would write one regular file: one file under
// two names (links followed, hard links, a descriptor link to it), or one
// new name. Two names of one device or pipe are not one file.
bool same_file(const char* a, const char* b);

// Whether `path` names the regular file open at `fd`.
bool names_file_at(const char* path, int fd);

}  // namespace files
