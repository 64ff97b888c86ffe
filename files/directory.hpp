// The directory a file is written in, held open: the new file is made, named
// and renamed relative to it, and the directory is synced after the rename so
// that the rename itself lasts.
#pragma once

#include "files/outcome.hpp"

namespace files {

class Directory {
public:
    Directory() = default;
    ~Directory();
    Directory(const Directory&) = delete;
    Directory& operator=(const Directory&) = delete;

    // Fails at the opening stage. A directory we may search but not read
    // is held all the same, only it cannot be synced.
    Outcome open(const char* path);
    int fd() const { return fd_; }
    Outcome sync() const;

private:
    int fd_ = -1;
    bool can_sync_ = false;
};

}  // namespace files
