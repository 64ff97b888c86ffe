// What a save killed between naming its new file and renaming it leaves:
// the new file under its temporary name. The next save removes it.
#pragma once

#include "files/directory.hpp"

namespace files {

// Removes the temporary names of `leaf` in `directory` that a dead save
// left: regular files of the user's own with no other name, unchanged for
// more than ten seconds, and not locked (a live save holds its new file
// locked from before it is named until it is renamed). Others stay. This is
// tidying: what fails here fails nothing else and is not said.
void remove_dead_saves(const Directory& directory, const char* leaf);

}  // namespace files
