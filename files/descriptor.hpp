// Writing to and closing a file descriptor, each failure an Outcome.
#pragma once

#include "files/outcome.hpp"

#include <span>

namespace files {

// Writes every byte, however many calls it takes.
Outcome write_all(int fd, std::span<const char> bytes);

// Closes `fd`; a failure is one of writing (the last of the data may only
// reach the file system here).
Outcome close_checked(int fd);

}  // namespace files
