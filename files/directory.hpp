// The directory a file is written in, held open: the new file is made, named
// and renamed relative to it, and the directory is synced after the rename so
// that the rename itself lasts.
#pragma once

#include "files/outcome.hpp"
#include "files/unique_fd.hpp"

namespace files {

class Directory {
public:
    // Fails at the opening stage. A directory we may search but not read
    // is held all the same, only it cannot be synced.
    Outcome open(const char* path);
    int fd() const { return fd_.get(); }
    Outcome sync() const;

private:
    UniqueFd fd_;
    bool can_sync_ = false;
};

}  // namespace files
