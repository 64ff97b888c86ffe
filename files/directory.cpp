#include "files/directory.hpp"

#include "files/system_calls.hpp"

#include <cerrno>

namespace files {

Outcome Directory::open(const char* path)
{
    fd_.reset(sys::openat(sys::Call::open_directory, AT_FDCWD, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    can_sync_ = bool(fd_);
    if (!fd_ && errno == EACCES)
        fd_.reset(sys::openat(sys::Call::open_directory, AT_FDCWD, path, O_PATH | O_DIRECTORY | O_CLOEXEC));
    return fd_ ? succeeded() : failed(Stage::opening, errno);
}

Outcome Directory::sync() const
{
    // EINVAL: a file system that has nothing to sync for a directory.
    if (can_sync_ && sys::fsync(sys::Call::sync_directory, fd_.get()) != 0 && errno != EINVAL)
        return failed(Stage::writing, errno);
    return succeeded();
}

}  // namespace files
