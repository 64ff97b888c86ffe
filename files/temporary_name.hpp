// The name a new file has on its way to its own: ".LEAF.catalogue-XXXXXX",
// hidden, and of a form no user would choose, so that what a dead save left
// can be told from the user's own files.
#pragma once

#include <climits>

namespace files {

// Writes a fresh temporary name for `leaf` into `name` (the leaf cut where
// the whole would be too long for a name).
void make_temporary_name(const char* leaf, char (&name)[NAME_MAX + 1]);

// Whether `name` is of that form for `leaf`, whatever its letters.
bool is_temporary_name(const char* name, const char* leaf);

}  // namespace files
