// Writing a file where it stands, for when no new file can be put beside it.
#pragma once

#include "files/directory.hpp"
#include "files/outcome.hpp"

#include <span>
#include <sys/stat.h>

namespace files {

// Writes `bytes` over the regular file `leaf` in `directory`: the room for
// the new length reserved first where the file system can (if that fails,
// the file is as it was), then written over, cut to the new length and
// synced, all under an exclusive lock (a file another writer holds is
// refused at once, "in use"). On a failure the old length and bytes are put
// back; a file whose bytes cannot be kept for that (one the user may not
// read, one over 1 MiB) is refused at the opening stage, untouched. A crash
// in the middle of the write leaves it part old, part new: the one case that
// cannot be made whole.
Outcome write_in_place(const Directory& directory, const char* leaf, std::span<const char> bytes);

// Writes `bytes` into what the user named that is no regular file (a
// device, a FIFO; `seen` is what it was found to be): no truncation, no
// sync. A FIFO that nobody reads is refused at once, never waited on.
Outcome write_directly(const Directory& directory, const char* leaf, const struct stat& seen,
                       std::span<const char> bytes);

}  // namespace files
