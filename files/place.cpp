#include "files/place.hpp"

#include "files/system_calls.hpp"

#include <cerrno>
#include <cstring>
#include <sys/vfs.h>
#include <unistd.h>

namespace files {
namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int hops_most = 40;

// The file system type of /proc (PROC_SUPER_MAGIC of <linux/magic.h>, which
// not every C library ships).
constexpr unsigned long proc_file_system = 0x9fa0;

// Splits `path` into its directory and its last name.
bool split(const char* path, Place& place)
{
    const std::size_t length = std::strlen(path);
    if (length >= sizeof place.leaf)
        return false;
    const char* slash = std::strrchr(path, '/');
    if (!slash) {
        std::strcpy(place.directory, ".");
        std::strcpy(place.leaf, path);
        return true;
    }
    const std::size_t dir_length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
    std::memcpy(place.directory, path, dir_length);
    place.directory[dir_length] = '\0';
    std::strcpy(place.leaf, slash + 1);
    return true;
}

// Whether the kernel would follow a link of this owner in this directory.
bool may_follow(const struct stat& link, const struct stat& dir)
{
    const bool sticky_world_writable = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
    return !sticky_world_writable || link.st_uid == geteuid() || link.st_uid == dir.st_uid;
}

// The path a link's text names: relative to the link's own directory.
bool join(const Place& place, const char* text, std::size_t text_length, char (&path)[PATH_MAX])
{
    if (text[0] == '/' || std::strcmp(place.directory, ".") == 0) {
        if (text_length >= sizeof path)
            return false;
        std::memcpy(path, text, text_length);
        path[text_length] = '\0';
        return true;
    }
    const std::size_t dir_length = std::strlen(place.directory);
    const bool root = std::strcmp(place.directory, "/") == 0;
    const std::size_t total = dir_length + (root ? 0 : 1) + text_length;
    if (total >= sizeof path)
        return false;
    std::memcpy(path, place.directory, dir_length);
    std::size_t at = dir_length;
    if (!root)
        path[at++] = '/';
    std::memcpy(path + at, text, text_length);
    path[total] = '\0';
    return true;
}

}  // namespace

namespace {

// The chain of links at `path` followed to its end, or, with
// `stop_at_descriptor`, to a link of /proc's own, which sets `descriptor_link`.
Outcome follow(const char* path, Place& place, bool stop_at_descriptor, bool& descriptor_link)
{
    descriptor_link = false;
    if (!split(path, place))
        return failed(Stage::opening, ENAMETOOLONG);
    for (int hops = 0;; ++hops) {
        if (place.leaf[0] == '\0')
            return failed(Stage::opening, EISDIR);
        char here[PATH_MAX];
        if (!join(place, place.leaf, std::strlen(place.leaf), here))
            return failed(Stage::opening, ENAMETOOLONG);
        struct stat info;
        if (sys::fstatat(AT_FDCWD, here, &info, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? succeeded() : failed(Stage::opening, errno);
        if (!S_ISLNK(info.st_mode))
            return succeeded();
        // Every link in /proc is the kernel's own: none was planted.
        struct statfs where;
        if (stop_at_descriptor && statfs(place.directory, &where) == 0 &&
            static_cast<unsigned long>(where.f_type) == proc_file_system) {
            descriptor_link = true;
            return succeeded();
        }
        if (hops == hops_most)
            return failed(Stage::opening, ELOOP);
        struct stat dir;
        if (sys::fstatat(AT_FDCWD, place.directory, &dir, 0) != 0)
            return failed(Stage::opening, errno);
        if (!may_follow(info, dir))
            return failed(Stage::opening, planted_link);
        char text[PATH_MAX];
        const ssize_t length = sys::readlinkat(AT_FDCWD, here, text, sizeof text);
        if (length < 0)
            return failed(Stage::opening, errno);
        if (length == 0 || static_cast<std::size_t>(length) >= sizeof text)
            return failed(Stage::opening, length == 0 ? ENOENT : ENAMETOOLONG);
        char next[PATH_MAX];
        if (!join(place, text, static_cast<std::size_t>(length), next) || !split(next, place))
            return failed(Stage::opening, ENAMETOOLONG);
    }
}

}  // namespace

Outcome find_place(const char* path, Place& place)
{
    bool descriptor_link = false;
    return follow(path, place, false, descriptor_link);
}

Outcome find_place_to_descriptor(const char* path, Place& place, bool& descriptor_link)
{
    return follow(path, place, true, descriptor_link);
}

}  // namespace files
