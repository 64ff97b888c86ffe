#include "files/new_file.hpp"

#include "files/descriptor.hpp"
#include "files/system_calls.hpp"
#include "files/temporary_name.hpp"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace files {
namespace {

// Tries at temporary names before giving up: each clash is another file of
// that name, which stays as it is.
constexpr int name_tries = 100;

// What linkat answers on a file system that has no hard links.
bool no_hard_links(int error)
{
    return error == EMLINK || error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

// What a file system that keeps no owners or modes (FAT) answers to
// fchown and fchmod.
bool keeps_none(int error)
{
    return error == ENOSYS || error == EOPNOTSUPP;
}

// What flock answers where there are no locks (NFS without its lock
// daemon): the file is then written unlocked, as nothing else is lost.
bool no_locks(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL;
}

// What renameat2 answers where there is no RENAME_NOREPLACE.
bool no_noreplace(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

#ifndef __EMSCRIPTEN__
// The umask as the program started, before any thread: where the system
// does not show the mask (no /proc, a kernel older than 4.7). Asking
// umask(2) means setting it, and a file another thread made in between
// would get mode 0666.
const mode_t mask_at_start = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return mask;
}();

// The process's umask as /proc shows it ("Umask:\t0022"), without setting
// it; false where it is not shown.
bool shown_mask(mode_t& mask)
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The line comes second, after the name: well inside the first bytes.
    char text[512];
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0)
        return false;
    text[length] = '\0';
    const char* line = std::strstr(text, "\nUmask:\t");
    if (!line)
        return false;
    const char* digits = line + std::strlen("\nUmask:\t");
    unsigned value = 0;
    const auto [end, error] = std::from_chars(digits, text + length, value, 8);
    if (error != std::errc() || end == digits || *end != '\n')
        return false;
    mask = static_cast<mode_t>(value & 0777);
    return true;
}
#endif

}  // namespace

mode_t new_file_mode()
{
#ifdef __EMSCRIPTEN__
    // The page has one thread and no /proc, and sets its mask after start.
    const mode_t mask = umask(0);
    umask(mask);
#else
    mode_t mask = mask_at_start;
    shown_mask(mask);
#endif
    return 0666 & ~mask;
}

void NewFile::discard()
{
    // The name first: while the lock is held nobody else takes it for a
    // dead save's.
    if (named_)
        sys::unlinkat(directory_.fd(), temporary_);
    named_ = false;
    fd_.reset();
    lock_holder_.reset();
}

Outcome NewFile::lock()
{
    if (sys::flock(sys::Call::lock_new, fd_.get(), LOCK_EX | LOCK_NB) == 0 || no_locks(errno))
        return succeeded();
    return failed(Stage::opening, errno);
}

Outcome NewFile::open(const char* leaf)
{
    if (std::strlen(leaf) > NAME_MAX)
        return failed(Stage::opening, ENAMETOOLONG);
    // The browser's file system has no unnamed files.
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
    fd_.reset(sys::openat(sys::Call::open_unnamed, directory_.fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (fd_) {
        unnamed_ = true;
        return lock();
    }
    // What a kernel or file system without unnamed files answers.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return failed(Stage::opening, errno);
#endif
    for (int tries = 0; tries < name_tries; ++tries) {
        make_temporary_name(leaf, temporary_);
        fd_.reset(sys::openat(sys::Call::open_named, directory_.fd(), temporary_,
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (fd_) {
            named_ = true;
            return lock();
        }
        if (errno != EEXIST)
            break;
    }
    return failed(Stage::opening, errno);
}

Outcome NewFile::keep_owner(const struct stat& old)
{
    if (sys::fchown(fd_.get(), old.st_uid, old.st_gid) == 0 || keeps_none(errno))
        return succeeded();
    return failed(Stage::writing, errno);
}

void NewFile::keep_group(const struct stat& old)
{
    sys::fchown(fd_.get(), static_cast<uid_t>(-1), old.st_gid);
}

Outcome NewFile::fill(std::span<const char> bytes, mode_t mode)
{
    if (Outcome written = write_all(fd_.get(), bytes); !written.ok)
        return written;
    if (sys::fchmod(fd_.get(), mode) != 0 && !keeps_none(errno))
        return failed(Stage::writing, errno);
    if (sys::fsync(sys::Call::sync, fd_.get()) != 0)
        return failed(Stage::writing, errno);
    return succeeded();
}

Outcome NewFile::link_unnamed(const char* leaf)
{
    // Not snprintf: it would take the C library's whole printf, floating
    // point and all, into the web page.
    char self[32] = "/proc/self/fd/";
    *std::to_chars(self + 14, self + sizeof self - 1, fd_.get()).ptr = '\0';
    if (sys::linkat(AT_FDCWD, self, directory_.fd(), leaf, AT_SYMLINK_FOLLOW) == 0)
        return succeeded();
    // Without /proc; this way needs the right to read any directory.
    if (errno == ENOENT && sys::linkat(fd_.get(), "", directory_.fd(), leaf, AT_EMPTY_PATH) == 0)
        return succeeded();
    return failed(Stage::opening, errno);
}

Outcome NewFile::give_temporary_name(const char* leaf)
{
    for (int tries = 0; tries < name_tries; ++tries) {
        make_temporary_name(leaf, temporary_);
        const Outcome linked = link_unnamed(temporary_);
        if (linked.ok) {
            named_ = true;
            unnamed_ = false;
            return linked;
        }
        if (linked.error != EEXIST)
            return linked;
    }
    return failed(Stage::opening, EEXIST);
}

Outcome NewFile::close_now()
{
    if (!fd_)
        return succeeded();
    // A second descriptor keeps the lock until the rename; without one
    // (none left) the file's age still tells it from a dead save's.
    lock_holder_.reset(fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
    return close_checked(fd_.release());
}

Outcome NewFile::rename_to_free_name(const char* leaf)
{
    if (sys::renameat_noreplace(directory_.fd(), temporary_, directory_.fd(), leaf) == 0)
        return succeeded();
    if (!no_noreplace(errno))
        return failed(Stage::opening, errno);
    // No such rename either: the name is looked at first, and a file made
    // there in the moment between would be replaced.
    struct stat taken;
    if (sys::fstatat(directory_.fd(), leaf, &taken, AT_SYMLINK_NOFOLLOW) == 0)
        return failed(Stage::opening, EEXIST);
    if (errno != ENOENT)
        return failed(Stage::opening, errno);
    if (sys::renameat(directory_.fd(), temporary_, directory_.fd(), leaf) != 0)
        return failed(Stage::opening, errno);
    return succeeded();
}

Outcome NewFile::publish(const char* leaf)
{
    if (unnamed_) {
        if (Outcome linked = link_unnamed(leaf); !linked.ok)
            return linked;
        unnamed_ = false;
        const Outcome closed = close_now();
        if (!closed.ok)
            sys::unlinkat(directory_.fd(), leaf);  // we made it
        return closed;
    }
    if (Outcome closed = close_now(); !closed.ok)
        return closed;
    if (sys::linkat(directory_.fd(), temporary_, directory_.fd(), leaf, 0) == 0) {
        sys::unlinkat(directory_.fd(), temporary_);
        named_ = false;
        return succeeded();
    }
    if (!no_hard_links(errno))
        return failed(Stage::opening, errno);
    // A file system without hard links (a browser's, FAT): the file is
    // renamed to its name, which a rename creates when it is free.
    if (Outcome renamed = rename_to_free_name(leaf); !renamed.ok)
        return renamed;
    named_ = false;
    return succeeded();
}

Outcome NewFile::replace(const char* leaf)
{
    if (unnamed_) {
        if (Outcome named = give_temporary_name(leaf); !named.ok)
            return named;
    }
    // Closed before the rename: what the close reports comes while the old
    // file still stands.
    if (Outcome closed = close_now(); !closed.ok)
        return closed;
    if (sys::renameat(directory_.fd(), temporary_, directory_.fd(), leaf) != 0)
        return failed(Stage::opening, errno);
    named_ = false;
    return succeeded();
}

}  // namespace files
