/*
 * Puts a test hook in front of the kernel's file calls. A wrapper hands its Call kind to fault(),
 * and a nonzero answer goes into errno and comes back as a failure before the kernel is reached;
 * otherwise the kernel's own result and errno are passed on. The hook pointer is the only state
 * shared. close() departs from that order, since its descriptor must go even when a failure is
 * asked for, and rewind(), release() and the unlinkat() without a kind ask no hook.
 */
#include "files/system_calls.hpp"

#include <cerrno>
#include <cstdio>
#include <sys/file.h>
#include <unistd.h>

namespace files::sys {

// Set by tests alone (files/fault_hook.cpp, which the program does not link).
namespace internal {
// Has external linkage, unlike the helpers below, so that another source file can set it. It is
// read without a lock.
FaultHook fault_hook = nullptr;
}  // namespace internal

namespace {

using internal::fault_hook;

// The errno `call` is to fail with, or 0 when it is to be made.
int fault(Call call)
{
    return fault_hook ? fault_hook(call) : 0;
}

// Fails the call with `error`: errno set, -1 returned.
int failed(int error)
{
    errno = error;
    return -1;
}

}  // namespace

int openat(Call call, int dirfd, const char* path, int flags, mode_t mode)
{
    if (const int error = fault(call))
        return failed(error);
    // The leading :: reaches the C library's function; a bare name would find the wrappers of this
    // namespace. The mode counts only where the flags create a file (O_CREAT, O_TMPFILE).
    return ::openat(dirfd, path, flags, mode);
}

int fstatat(int dirfd, const char* path, struct stat* info, int flags)
{
    return fstatat(Call::stat, dirfd, path, info, flags);
}

int fstat(int fd, struct stat* info)
{
    return fstat(Call::stat, fd, info);
}

int fstatat(Call call, int dirfd, const char* path, struct stat* info, int flags)
{
    if (const int error = fault(call))
        return failed(error);
    return ::fstatat(dirfd, path, info, flags);
}

int fstat(Call call, int fd, struct stat* info)
{
    if (const int error = fault(call))
        return failed(error);
    return ::fstat(fd, info);
}

ssize_t readlinkat(int dirfd, const char* path, char* buffer, size_t size)
{
    if (const int error = fault(Call::read_link))
        return failed(error);
    return ::readlinkat(dirfd, path, buffer, size);
}

int faccessat(int dirfd, const char* path, int mode, int flags)
{
    if (const int error = fault(Call::access))
        return failed(error);
    // With flags 0 the kernel judges by the real user and group, not the effective ones.
    return ::faccessat(dirfd, path, mode, flags);
}

int flock(int fd, int operation)
{
    return flock(Call::lock, fd, operation);
}

int flock(Call call, int fd, int operation)
{
    if (const int error = fault(call))
        return failed(error);
    return ::flock(fd, operation);
}

int fchown(int fd, uid_t owner, gid_t group)
{
    if (const int error = fault(Call::chown))
        return failed(error);
    // A change of owner may clear the set-ID bits, so a mode that has them must be set after this
    // call.
    return ::fchown(fd, owner, group);
}

int fchmod(int fd, mode_t mode)
{
    if (const int error = fault(Call::chmod))
        return failed(error);
    return ::fchmod(fd, mode);
}

int fallocate(int fd, int mode, off_t offset, off_t length)
{
    if (const int error = fault(Call::fallocate))
        return failed(error);
#ifdef __EMSCRIPTEN__
    (void)fd, (void)mode, (void)offset, (void)length;
    // The errno Linux gives for a file system without fallocate, so callers meet one case, not
    // two.
    return failed(EOPNOTSUPP);
#else
    return ::fallocate(fd, mode, offset, length);
#endif
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset)
{
    if (const int error = fault(Call::read))
        return failed(error);
    return ::pread(fd, buffer, size, offset);
}

off_t rewind(int fd)
{
    return ::lseek(fd, 0, SEEK_SET);
}

ssize_t write(int fd, const void* bytes, size_t size)
{
    if (const int error = fault(Call::write))
        return failed(error);
    // May take fewer bytes than asked: the short count is returned as it is, and going on from
    // there is the caller's part.
    return ::write(fd, bytes, size);
}

int ftruncate(int fd, off_t length)
{
    if (const int error = fault(Call::truncate))
        return failed(error);
    return ::ftruncate(fd, length);
}

int set_blocking(int fd)
{
    if (const int error = fault(Call::set_flags))
        return failed(error);
    const int flags = ::fcntl(fd, F_GETFL);
    // Only O_NONBLOCK is cleared; O_APPEND and the rest stay. The flags belong to the open file
    // description, so duplicates of the descriptor change with it.
    return flags < 0 ? -1 : ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}

int fsync(Call call, int fd)
{
    if (const int error = fault(call))
        return failed(error);
    return ::fsync(fd);
}

int linkat(int from_dirfd, const char* from, int to_dirfd, const char* to, int flags)
{
    if (const int error = fault(Call::link))
        return failed(error);
    return ::linkat(from_dirfd, from, to_dirfd, to, flags);
}

int renameat(int from_dirfd, const char* from, int to_dirfd, const char* to)
{
    if (const int error = fault(Call::rename))
        return failed(error);
    return ::renameat(from_dirfd, from, to_dirfd, to);
}

int renameat_noreplace(int from_dirfd, const char* from, int to_dirfd, const char* to)
{
    if (const int error = fault(Call::rename_noreplace))
        return failed(error);
#if defined(RENAME_NOREPLACE) && !defined(__EMSCRIPTEN__)
    return ::renameat2(from_dirfd, from, to_dirfd, to, RENAME_NOREPLACE);
#else
    (void)from_dirfd, (void)from, (void)to_dirfd, (void)to;
    return failed(EINVAL);
#endif
}

DIR* open_listing(int dirfd)
{
    if (const int error = fault(Call::list_directory)) {
        errno = error;
        return nullptr;
    }
    // Opening "." anew gives the listing its own read position, which a dup of `dirfd` would share
    // with it.
    const int fd = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        // fdopendir takes the descriptor over only on success, so here it is still ours to close;
        // errno is kept across that close, which could overwrite it.
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return listing;
}

int close(int fd)
{
    const int error = fault(Call::close);
    // Closed before failed() sets errno, so that the real close can neither be skipped nor
    // overwrite the error asked for.
    const int result = ::close(fd);
    return error ? failed(error) : result;
}

void release(int fd)
{
    ::close(fd);
}

int unlinkat(int dirfd, const char* path)
{
    return ::unlinkat(dirfd, path, 0);
}

int unlinkat(Call call, int dirfd, const char* path)
{
    if (const int error = fault(call))
        return failed(error);
    return ::unlinkat(dirfd, path, 0);
}

}  // namespace files::sys
