#include "files/in_place.hpp"

#include "files/descriptor.hpp"
#include "files/system_calls.hpp"

#include <cerrno>
#include <sys/file.h>
#include <vector>

namespace files {
namespace {

// The largest file whose bytes are kept to be put back after a failed write
// in place; a data.dat of a full table is a few kilobytes.
constexpr off_t restorable_most = 1 << 20;

constexpr int open_flags = O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;

// Opens what stands at `leaf` for writing without waiting on it (a FIFO
// with no reader) and without following a link planted since it was looked at.
int open_for_writing(const Directory& directory, const char* leaf)
{
    return sys::openat(sys::Call::open_existing, directory.fd(), leaf, O_WRONLY | open_flags);
}

// The same, and for reading too where the user may (never for a FIFO: that
// would make us its reader).
int open_for_rewriting(const Directory& directory, const char* leaf, bool& readable)
{
    readable = true;
    const int fd = sys::openat(sys::Call::open_existing, directory.fd(), leaf, O_RDWR | open_flags);
    if (fd >= 0 || errno != EACCES)
        return fd;
    readable = false;
    return open_for_writing(directory, leaf);
}

// Closes `fd` after a failure that is already the answer.
Outcome closing(int fd, Outcome failure)
{
    sys::release(fd);
    return failure;
}

// The file's bytes as they stand, to be put back if the write fails.
Outcome read_back(int fd, off_t size, std::vector<char>& bytes)
{
    bytes.resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t done = sys::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return failed(Stage::opening, done < 0 ? errno : EIO);
        got += static_cast<std::size_t>(done);
    }
    return succeeded();
}

// Reserves `length` bytes; on failure gives back what was reserved.
Outcome reserve(int fd, off_t old_size, off_t length)
{
    if (length == 0)
        return succeeded();
    const int error = sys::posix_fallocate(fd, 0, length);
    if (error == 0)
        return succeeded();
    struct stat now;
    if (sys::fstat(fd, &now) == 0 && now.st_size != old_size)
        sys::ftruncate(fd, old_size);
    return failed(Stage::writing, error);
}

// Writes `bytes` from the start, cut to their length, synced.
Outcome write_whole(int fd, std::span<const char> bytes)
{
    if (sys::rewind(fd) != 0)
        return failed(Stage::writing, errno);
    Outcome done = write_all(fd, bytes);
    if (done.ok && sys::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        done = failed(Stage::writing, errno);
    if (done.ok && sys::fsync(sys::Call::sync, fd) != 0)
        done = failed(Stage::writing, errno);
    return done;
}

}  // namespace

Outcome write_in_place(const Directory& directory, const char* leaf, std::span<const char> bytes)
{
    bool readable = false;
    const int fd = open_for_rewriting(directory, leaf, readable);
    if (fd < 0)
        return errno == ENXIO ? failed(Stage::opening, not_a_regular_file) : failed(Stage::opening, errno);
    struct stat old;
    if (sys::fstat(fd, &old) != 0)
        return closing(fd, failed(Stage::opening, errno));
    if (!S_ISREG(old.st_mode))
        return closing(fd, failed(Stage::opening, not_a_regular_file));
    if (sys::flock(fd, LOCK_EX | LOCK_NB) != 0)
        return closing(fd, errno == EWOULDBLOCK ? failed(Stage::opening, in_use) : failed(Stage::opening, errno));
    std::vector<char> before;
    const bool restorable = readable && old.st_size <= restorable_most;
    if (restorable) {
        if (Outcome read = read_back(fd, old.st_size, before); !read.ok)
            return closing(fd, read);
    }

    Outcome done = reserve(fd, old.st_size, static_cast<off_t>(bytes.size()));
    if (!done.ok)
        return closing(fd, done);
    done = write_whole(fd, bytes);
    // The old bytes back where they can be: a write that failed half way
    // (a disk error) would otherwise leave the file part old, part new.
    if (!done.ok && restorable)
        write_whole(fd, before);
    // Closing lets go of the lock.
    const Outcome closed = close_checked(fd);
    return done.ok ? closed : done;
}

Outcome write_directly(const Directory& directory, const char* leaf, const struct stat& seen,
                       std::span<const char> bytes)
{
    const int fd = open_for_writing(directory, leaf);
    if (fd < 0)
        return S_ISFIFO(seen.st_mode) && errno == ENXIO ? failed(Stage::opening, fifo_without_reader)
                                                         : failed(Stage::opening, errno);
    struct stat info;
    if (sys::fstat(fd, &info) != 0)
        return closing(fd, failed(Stage::opening, errno));
    // A regular file put there since it was looked at is not written over.
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        return closing(fd, failed(Stage::opening, replaced_meanwhile));
    // Written as any writer would: waiting on a full pipe.
    if (sys::set_blocking(fd) != 0)
        return closing(fd, failed(Stage::opening, errno));
    const Outcome written = write_all(fd, bytes);
    const Outcome closed = close_checked(fd);
    return written.ok ? closed : written;
}

}  // namespace files
