/*
 * Tests whether a path could be written, and whether two names mean one file, without changing any
 * file's contents. check_place() splits the path into folder and leaf, looks at the leaf through
 * the opened folder, and sets aside what is no regular file; check_writable() then opens just
 * those. For a regular or new file nothing stays open, so the answer holds only for the moment of
 * the check.
 */
#include "files/write_check.hpp"

#include "files/directory.hpp"
#include "files/place.hpp"
#include "files/system_calls.hpp"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {

// Inode numbers are unique only within one device, so both must agree.
bool same_inode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// check_folder, giving what `path` leads to in `place`.
Outcome check_place(const char* path, Place& place, bool& other)
{
    other = false;
    bool descriptor_link = false;
    if (Outcome found = find_place_to_descriptor(path, place, descriptor_link); !found.ok)
        return found;
    if (descriptor_link) {
        other = true;
        return succeeded();
    }
    Directory directory;
    if (Outcome opened = directory.open(place.directory); !opened.ok)
        return opened;
    struct stat there;
    const bool exists = sys::fstatat(directory.fd(), place.leaf, &there, AT_SYMLINK_NOFOLLOW) == 0;
    // ENOENT alone means a new file; any other error leaves unknown what stands there.
    if (!exists && errno != ENOENT)
        return failed(Stage::opening, errno);
    if (exists && S_ISDIR(there.st_mode))
        return failed(Stage::opening, EISDIR);
    if (exists && S_ISLNK(there.st_mode))  // put there since the links were followed
        return failed(Stage::opening, ELOOP);
    if (exists && !S_ISREG(there.st_mode)) {
        other = true;
        return succeeded();
    }
    if (exists && sys::faccessat(directory.fd(), place.leaf, W_OK, 0) != 0)
        return failed(Stage::opening, errno);
    // Asked for an existing file too: its replacement is created beside it and renamed, which
    // takes write and search permission on the folder.
    if (sys::faccessat(directory.fd(), ".", W_OK | X_OK, 0) != 0)
        return failed(Stage::opening, errno);
    return succeeded();
}

}  // namespace

Outcome check_folder(const char* path, bool& other)
{
    Place place;
    return check_place(path, place, other);
}

Outcome check_writable(const char* path, NamedFile& held)
{
    Place place;
    bool other = false;
    // Returns here for a failure and for a regular or new file alike, leaving `held` untouched.
    if (Outcome checked = check_place(path, place, other); !checked.ok || !other)
        return checked;
    return open_as_is(place, held);
}

bool same_file(const char* a, const char* b)
{
    struct stat at_a, at_b;
    const bool a_exists = sys::fstatat(AT_FDCWD, a, &at_a, 0) == 0;
    const bool b_exists = sys::fstatat(AT_FDCWD, b, &at_b, 0) == 0;
    // If only one exists, they differ; a stat that fails for another reason counts as absent.
    if (a_exists || b_exists)
        return a_exists && b_exists && S_ISREG(at_a.st_mode) && S_ISREG(at_b.st_mode) && same_inode(at_a, at_b);
    // Neither there yet: one name in one folder, its links followed.
    Place place_a, place_b;
    struct stat folder_a, folder_b;
    // Folders are compared by inode, since "x" and "./x" may give different folder strings. The
    // order matters: each place must be filled before its folder is looked at.
    return find_place(a, place_a).ok && find_place(b, place_b).ok &&
           std::strcmp(place_a.leaf, place_b.leaf) == 0 &&
           sys::fstatat(AT_FDCWD, place_a.directory, &folder_a, 0) == 0 &&
           sys::fstatat(AT_FDCWD, place_b.directory, &folder_b, 0) == 0 && same_inode(folder_a, folder_b);
}

bool names_file_at(const char* path, int fd)
{
    struct stat named, open_file;
    // A file since renamed over `path` has another inode and gives false; the open descriptor
    // keeps the old number from being reused.
    return sys::fstatat(AT_FDCWD, path, &named, 0) == 0 && sys::fstat(fd, &open_file) == 0 &&
           S_ISREG(open_file.st_mode) && same_inode(named, open_file);
}

}  // namespace files
