// The browser build's files: a page has no disk, so what the program writes
// (data.dat) is kept in memory, the last file written under each name, for
// the page to offer as a download. Native builds write real files
// (write_file.hpp) and have none of this.
#pragma once

#include <span>

namespace files {

// The bytes last written to `path` by replace_file; empty if none were.
std::span<const char> kept_file(const char* path);

}  // namespace files
