#include "files/new_file.hpp"

#include "files/descriptor.hpp"
#include "files/system_calls.hpp"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <unistd.h>

namespace files {
namespace {

// Tries at temporary names before giving up: each clash is another file of
// that name, which stays as it is.
constexpr int name_tries = 100;

// Letters for temporary names, as mkstemp's. They need not be secret: a name
// someone else took is only another try, never their file.
std::uint64_t next_random()
{
    static std::uint64_t state = 0;
    if (state == 0) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        state = (static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
                 (static_cast<std::uint64_t>(getpid()) << 20)) | 1;
    }
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
}

// What linkat answers on a file system that has no hard links.
bool no_hard_links(int error)
{
    return error == EMLINK || error == EPERM || error == EOPNOTSUPP || error == ENOSYS;
}

}  // namespace

NewFile::~NewFile()
{
    if (fd_ >= 0)
        sys::release(fd_);
    if (named_)
        sys::unlinkat(directory_.fd(), temporary_);
}

void NewFile::make_temporary_name(const char* leaf)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr std::size_t suffix = 7;  // ".XXXXXX"
    const std::size_t kept = std::min(std::strlen(leaf), sizeof temporary_ - 1 - suffix);
    std::memcpy(temporary_, leaf, kept);
    temporary_[kept] = '.';
    std::uint64_t bits = next_random();
    for (std::size_t i = 1; i < suffix; ++i, bits /= sizeof letters - 1)
        temporary_[kept + i] = letters[bits % (sizeof letters - 1)];
    temporary_[kept + suffix] = '\0';
}

Outcome NewFile::open(const char* leaf)
{
    if (std::strlen(leaf) > NAME_MAX)
        return failed(Stage::opening, ENAMETOOLONG);
    // The browser's file system has no unnamed files.
#if defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
    fd_ = sys::openat(sys::Call::open_unnamed, directory_.fd(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
        unnamed_ = true;
        return succeeded();
    }
    // What a kernel or file system without unnamed files answers.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return failed(Stage::opening, errno);
#endif
    for (int tries = 0; tries < name_tries; ++tries) {
        make_temporary_name(leaf);
        fd_ = sys::openat(sys::Call::open_named, directory_.fd(), temporary_,
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            named_ = true;
            return succeeded();
        }
        if (errno != EEXIST)
            break;
    }
    return failed(Stage::opening, errno);
}

Outcome NewFile::keep_owner(const struct stat& old)
{
    if (sys::fchown(fd_, old.st_uid, old.st_gid) == 0)
        return succeeded();
    // Only root gives a file away; a group of the user's own still goes.
    if (errno == EPERM && (sys::fchown(fd_, static_cast<uid_t>(-1), old.st_gid) == 0 || errno == EPERM))
        return succeeded();
    return failed(Stage::writing, errno);
}

Outcome NewFile::set_mode(mode_t mode)
{
    return sys::fchmod(fd_, mode) == 0 ? succeeded() : failed(Stage::writing, errno);
}

Outcome NewFile::write(std::span<const char> bytes)
{
    return write_all(fd_, bytes);
}

Outcome NewFile::sync()
{
    return sys::fsync(sys::Call::sync, fd_) == 0 ? succeeded() : failed(Stage::writing, errno);
}

Outcome NewFile::link_unnamed(const char* leaf)
{
    // Not snprintf: it would take the C library's whole printf, floating
    // point and all, into the web page.
    char self[32] = "/proc/self/fd/";
    *std::to_chars(self + 14, self + sizeof self - 1, fd_).ptr = '\0';
    if (sys::linkat(AT_FDCWD, self, directory_.fd(), leaf, AT_SYMLINK_FOLLOW) == 0)
        return succeeded();
    // Without /proc; this way needs the right to read any directory.
    if (errno == ENOENT && sys::linkat(fd_, "", directory_.fd(), leaf, AT_EMPTY_PATH) == 0)
        return succeeded();
    return failed(Stage::opening, errno);
}

Outcome NewFile::give_temporary_name(const char* leaf)
{
    for (int tries = 0; tries < name_tries; ++tries) {
        make_temporary_name(leaf);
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
    if (fd_ < 0)
        return succeeded();
    const Outcome closed = close_checked(fd_);
    fd_ = -1;
    return closed;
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
    // A file system without hard links (a browser's, FAT): the name is taken
    // by an empty file of our own first, which the rename then replaces.
    const int placeholder = sys::openat(sys::Call::open_named, directory_.fd(), leaf,
                                        O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (placeholder < 0)
        return failed(Stage::opening, errno);
    sys::release(placeholder);
    if (sys::renameat(directory_.fd(), temporary_, directory_.fd(), leaf) != 0) {
        const int error = errno;
        sys::unlinkat(directory_.fd(), leaf);
        return failed(Stage::opening, error);
    }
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
