// Where a file named by a path really is: its chain of symbolic links
// followed, as the kernel would follow it when opening, but done here so that
// the file can be replaced by rename while the links stay.
#pragma once

#include "files/outcome.hpp"

#include <climits>

namespace files {

struct Place {
    char directory[PATH_MAX];  // "." for a bare name
    char leaf[PATH_MAX];       // the name inside it, never a link unless it changed since
};

// Follows the links at `path`. A link is followed only where the kernel's
// protected_symlinks rule allows it (whatever that setting is): in a sticky
// world-writable directory, only a link of the user's own or of the
// directory's owner. Fails at the opening stage.
Outcome find_place(const char* path, Place& place);

// The same, except that a link of /proc's own (the descriptor links behind
// /dev/stdout and /dev/fd/3: /proc/self/fd/1, ...) is not followed: its text
// ("pipe:[4031]", "/tmp/a.png (deleted)") names nothing to be found by name,
// only the kernel can follow it. When the chain meets one, `descriptor_link`
// is set and `place` names that link.
Outcome find_place_to_descriptor(const char* path, Place& place, bool& descriptor_link);

}  // namespace files
