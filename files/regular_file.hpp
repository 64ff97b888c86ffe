// Writing a regular file (or a new one): through a new file beside it,
// renamed over it; where that cannot be, and the rules allow it, in place.
#pragma once

#include "files/directory.hpp"
#include "files/outcome.hpp"
#include "files/write_file.hpp"

#include <span>
#include <sys/stat.h>

namespace files {

// Replaces `leaf` in `directory` with `bytes`; `old` is what stands there (a
// regular file the user may write), nullptr for none. With
// rules.in_place_fallback the file is written in place where the directory
// takes no new file (EACCES, EPERM, ENOSPC, EDQUOT), where the new file
// cannot be given the old one's owner and group, or where the rename over it
// is refused (a sticky directory): each time before the old file changed.
Outcome replace_regular_file(const Directory& directory, const char* leaf, const struct stat* old,
                             std::span<const char> bytes, Rules rules);

}  // namespace files
