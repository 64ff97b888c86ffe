#include "files/named_file.hpp"

#include "files/system_calls.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace files {
namespace {

constexpr int writing = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// The path of what `place` names, into `path`. (Not snprintf: it would take
// the C library's whole printf into the web page.)
bool path_of(const Place& place, char (&path)[PATH_MAX])
{
    const bool here = std::strcmp(place.directory, ".") == 0;
    const std::size_t directory = here ? 0 : std::strlen(place.directory);
    const std::size_t leaf = std::strlen(place.leaf);
    const std::size_t length = (here ? 0 : directory + 1) + leaf;
    if (length >= sizeof path)
        return false;
    char* at = path;
    if (!here) {
        std::memcpy(at, place.directory, directory);
        at += directory;
        *at++ = '/';
    }
    std::memcpy(at, place.leaf, leaf + 1);
    return true;
}

// What became of an open of `file.path` that gave `fd`: looked at and made
// to wait on a full pipe, or why not.
Outcome opened(NamedFile& file, int fd)
{
    if (fd < 0) {
        const int error = errno;
        struct stat there;
        const bool fifo = sys::fstatat(AT_FDCWD, file.path, &there, 0) == 0 && S_ISFIFO(there.st_mode);
        return error == ENXIO && fifo ? failed(Stage::opening, fifo_without_reader)
                                      : failed(Stage::opening, error);
    }
    file.fd.reset(fd);
    if (sys::fstat(fd, &file.info) != 0)
        return failed(Stage::opening, errno);
    if (S_ISDIR(file.info.st_mode))
        return failed(Stage::opening, EISDIR);
    if (sys::set_blocking(fd) != 0)
        return failed(Stage::opening, errno);
    return succeeded();
}

// The descriptor of ours that `place` names (/proc/self/fd/1, which
// /dev/stdout leads to) into `fd`, -1 when it names none of ours; false
// when that cannot be told.
bool own_descriptor(const Place& place, int& fd)
{
    fd = -1;
    struct stat directory, own;
    if (sys::fstatat(AT_FDCWD, place.directory, &directory, 0) != 0)
        return false;
    // Without /proc (a chroot, the page) no name leads to a descriptor.
    if (sys::fstatat(AT_FDCWD, "/proc/self/fd", &own, 0) != 0)
        return errno == ENOENT;
    if (directory.st_dev != own.st_dev || directory.st_ino != own.st_ino)
        return true;
    char* end = nullptr;
    errno = 0;
    const long number = std::strtol(place.leaf, &end, 10);
    if (errno == 0 && end != place.leaf && *end == '\0' && number >= 0 && number <= INT_MAX)
        fd = static_cast<int>(number);
    return true;
}

// A copy of the descriptor of ours that `place` names when it is a socket
// (/dev/fd/1 as a socket to a log), or -1: a socket cannot be opened by
// name, not even through /proc, so it is written through the copy.
int own_socket(const Place& place)
{
    int fd = -1;
    struct stat info;
    if (!own_descriptor(place, fd) || fd < 0 || sys::fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode))
        return -1;
    return fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

// Whether the descriptor of ours that `place` names was opened for
// appending: an open through /proc makes a new description, which would
// write from the start of a log the shell opened with `>>`. Where that
// cannot be told the file is not written, rather than cut.
Outcome own_appending(const Place& place, bool& appending)
{
    appending = false;
    int fd = -1;
    if (!own_descriptor(place, fd))
        return failed(Stage::opening, errno);
    const int flags = fd < 0 ? 0 : fcntl(fd, F_GETFL);
    if (flags < 0)
        return failed(Stage::opening, errno);
    appending = (flags & O_APPEND) != 0;
    return succeeded();
}

}  // namespace

Outcome open_as_is(const Place& place, NamedFile& file)
{
    if (!path_of(place, file.path))
        return failed(Stage::opening, ENAMETOOLONG);
    if (Outcome told = own_appending(place, file.appending); !told.ok)
        return told;
    const int fd = sys::openat(sys::Call::open_existing, AT_FDCWD, file.path,
                               writing | (file.appending ? O_APPEND : 0));
    if (fd >= 0 || errno != ENXIO)
        return opened(file, fd);
    const int error = errno;
    const int copy = own_socket(place);
    if (copy < 0) {
        errno = error;
        return opened(file, fd);
    }
    // Its flags are shared with whoever else holds it: left as they are.
    file.fd.reset(copy);
    if (sys::fstat(copy, &file.info) != 0)
        return failed(Stage::opening, errno);
    return succeeded();
}

Outcome open_named(const char* path, NamedFile& file)
{
    Place place;
    bool descriptor_link = false;
    if (Outcome found = find_place_to_descriptor(path, place, descriptor_link); !found.ok)
        return found;
    if (descriptor_link)
        return open_as_is(place, file);
    if (!path_of(place, file.path))
        return failed(Stage::opening, ENAMETOOLONG);
    // O_NOFOLLOW: a link put there since the links were followed is refused.
    const int made = sys::openat(sys::Call::open_existing, AT_FDCWD, file.path,
                                 writing | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    if (made >= 0 || errno != EEXIST) {
        file.created = made >= 0;
        const Outcome done = opened(file, made);
        if (!done.ok)
            remove_created(file);
        return done;
    }
    return opened(file, sys::openat(sys::Call::open_existing, AT_FDCWD, file.path, writing | O_NOFOLLOW));
}

void remove_created(const NamedFile& file)
{
    struct stat now;
    if (file.created && sys::fstatat(AT_FDCWD, file.path, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        now.st_dev == file.info.st_dev && now.st_ino == file.info.st_ino)
        sys::unlinkat(AT_FDCWD, file.path);
}

}  // namespace files
