#include "files/in_place.hpp"

#include "files/descriptor.hpp"
#include "files/system_calls.hpp"
#include "files/unique_fd.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <vector>

#ifndef FALLOC_FL_KEEP_SIZE
#define FALLOC_FL_KEEP_SIZE 0x01  // the kernel's value, where the C library does not name it
#endif

namespace files {
namespace {

// The largest file whose bytes are kept to be put back after a failed write
// in place (a data.dat of a full table is a few kilobytes); a larger one is
// not written in place. Said in too_large_in_place.
constexpr off_t restorable_most = 1 << 20;

constexpr int open_flags = O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;

// Opens what stands at `leaf` for writing without waiting on it (a FIFO
// with no reader) and without following a link planted since it was looked at.
int open_for_writing(const Directory& directory, const char* leaf)
{
    return sys::openat(sys::Call::open_existing, directory.fd(), leaf, O_WRONLY | open_flags);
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

// Reserves the room for `length` bytes without changing the file's length,
// so that a full disk shows before a byte is written over. A file system
// that cannot reserve (FUSE, NFSv3) is written without: never the C
// library's stand-in, which writes zeros to make the file longer.
Outcome reserve(int fd, off_t length)
{
    if (length == 0 || sys::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, length) == 0)
        return succeeded();
    if (errno == EOPNOTSUPP || errno == ENOSYS)
        return succeeded();
    return failed(Stage::writing, errno);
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

// After a failed write: the old length first, whatever else fails (it also
// gives back what was reserved past it), then the old bytes, then a sync. A
// write that failed before its first byte leaves the file exactly as it was.
void put_back(int fd, const std::vector<char>& old_bytes)
{
    sys::ftruncate(fd, static_cast<off_t>(old_bytes.size()));
    if (sys::rewind(fd) == 0)
        write_all(fd, old_bytes);
    sys::fsync(sys::Call::sync, fd);
}

}  // namespace

Outcome write_in_place(const Directory& directory, const char* leaf, std::span<const char> bytes)
{
    // Read too: a file whose old bytes cannot be kept is not written over
    // (a failure half way would leave new bytes over old ones).
    UniqueFd fd(sys::openat(sys::Call::open_existing, directory.fd(), leaf, O_RDWR | open_flags));
    if (!fd && errno == EACCES)
        return failed(Stage::opening, unreadable_in_place);
    if (!fd)
        return errno == ENXIO ? failed(Stage::opening, not_a_regular_file) : failed(Stage::opening, errno);
    struct stat old;
    if (sys::fstat(fd.get(), &old) != 0)
        return failed(Stage::opening, errno);
    if (!S_ISREG(old.st_mode))
        return failed(Stage::opening, not_a_regular_file);
    if (old.st_size > restorable_most)
        return failed(Stage::opening, too_large_in_place);
    if (sys::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK ? failed(Stage::opening, in_use) : failed(Stage::opening, errno);
    std::vector<char> before;
    if (Outcome read = read_back(fd.get(), old.st_size, before); !read.ok)
        return read;

    Outcome done = reserve(fd.get(), static_cast<off_t>(bytes.size()));
    if (done.ok)
        done = write_whole(fd.get(), bytes);
    if (!done.ok) {
        put_back(fd.get(), before);
        return done;  // closing lets go of the lock
    }
    return close_checked(fd.release());
}

Outcome write_directly(const Directory& directory, const char* leaf, const struct stat& seen,
                       std::span<const char> bytes)
{
    UniqueFd fd(open_for_writing(directory, leaf));
    if (!fd)
        return S_ISFIFO(seen.st_mode) && errno == ENXIO ? failed(Stage::opening, fifo_without_reader)
                                                         : failed(Stage::opening, errno);
    struct stat info;
    if (sys::fstat(fd.get(), &info) != 0)
        return failed(Stage::opening, errno);
    // A regular file put there since it was looked at is not written over.
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        return failed(Stage::opening, replaced_meanwhile);
    // Written as any writer would: waiting on a full pipe.
    if (sys::set_blocking(fd.get()) != 0)
        return failed(Stage::opening, errno);
    const Outcome written = write_all(fd.get(), bytes);
    const Outcome closed = close_checked(fd.release());
    return written.ok ? closed : written;
}

}  // namespace files
