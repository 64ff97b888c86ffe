// The system calls the files layer makes, each through here so that a test
// can make any one of them fail as the system would (set_fault_hook); in the
// program they are the plain calls. A failed call sets errno and returns -1
// (open_listing: nullptr), exactly like the call it stands for.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace files::sys {

// What a call is for: a test fails one kind, or the n-th call of a write.
enum class Call {
    open_directory,  // the directory that gets the file
    open_unnamed,    // the new file (O_TMPFILE)
    open_named,      // the new file under a temporary name (no O_TMPFILE)
    open_existing,   // a file written where it stands
    stat,
    read_link,
    access,
    lock,
    chown,
    chmod,
    fallocate,
    read,
    write,
    truncate,
    set_flags,
    sync,
    sync_directory,
    link,
    rename,
    close,
    lock_new,          // the new file, before it gets a name
    list_directory,    // the names beside the file, for what dead saves left
    look_at_leftover,  // a name a dead save may have left
    open_leftover,
    lock_leftover,     // held: its writer is still at work
    remove_leftover,
    rename_noreplace,  // a rename onto a name that must be free
    lock_journal,      // a window session's journal: its own, or one pruned or searched
};
// For tests only, defined in files/fault_hook.cpp (the files_fault_hook
// library), which the program does not link.
const char* call_name(Call call);

// Asked before each call; a nonzero answer is the errno the call then fails
// with, without being made. A test may also stop the process there.
using FaultHook = int (*)(Call call);
void set_fault_hook(FaultHook hook);  // nullptr: every call is made

int openat(Call call, int dirfd, const char* path, int flags, mode_t mode = 0);
int fstatat(int dirfd, const char* path, struct stat* info, int flags);
int fstat(int fd, struct stat* info);
// The same, as a call of kind `call`.
int fstatat(Call call, int dirfd, const char* path, struct stat* info, int flags);
int fstat(Call call, int fd, struct stat* info);
ssize_t readlinkat(int dirfd, const char* path, char* buffer, size_t size);
int faccessat(int dirfd, const char* path, int mode, int flags);
int flock(int fd, int operation);
int flock(Call call, int fd, int operation);
int fchown(int fd, uid_t owner, gid_t group);
int fchmod(int fd, mode_t mode);
// fallocate(2): the kernel's own, never emulated by writing.
int fallocate(int fd, int mode, off_t offset, off_t length);
ssize_t pread(int fd, void* buffer, size_t size, off_t offset);
ssize_t write(int fd, const void* bytes, size_t size);
off_t rewind(int fd);
int ftruncate(int fd, off_t length);
int set_blocking(int fd);
int fsync(Call call, int fd);
int linkat(int from_dirfd, const char* from, int to_dirfd, const char* to, int flags);
int renameat(int from_dirfd, const char* from, int to_dirfd, const char* to);
// A rename that fails with EEXIST where `to` is taken (RENAME_NOREPLACE);
// EINVAL where the system or the file system has no such rename.
// Call::rename_noreplace.
int renameat_noreplace(int from_dirfd, const char* from, int to_dirfd, const char* to);
// The names in the directory `dirfd` (a descriptor of its own: closedir
// leaves `dirfd` open). Call::list_directory.
DIR* open_listing(int dirfd);
// The descriptor is closed whatever the answer, as close(2) does.
int close(int fd);
// Neither is made to fail: closing a descriptor that has nothing more to
// tell (a directory, a file whose write failed already), removing what a
// failed write created.
void release(int fd);
int unlinkat(int dirfd, const char* path);
// Removes a name as a call of kind `call`, which may fail.
int unlinkat(Call call, int dirfd, const char* path);

}  // namespace files::sys
