#include "files/directory.hpp"

#include "files/system_calls.hpp"

#include <cerrno>

namespace files {

Directory::~Directory()
{
    if (fd_ >= 0)
        sys::release(fd_);
}

Outcome Directory::open(const char* path)
{
    fd_ = sys::openat(sys::Call::open_directory, AT_FDCWD, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    can_sync_ = fd_ >= 0;
    if (fd_ < 0 && errno == EACCES)
        fd_ = sys::openat(sys::Call::open_directory, AT_FDCWD, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
    return fd_ >= 0 ? succeeded() : failed(Stage::opening, errno);
}

Outcome Directory::sync() const
{
    // EINVAL: a file system that has nothing to sync for a directory.
    if (can_sync_ && sys::fsync(sys::Call::sync_directory, fd_) != 0 && errno != EINVAL)
        return failed(Stage::writing, errno);
    return succeeded();
}

}  // namespace files
