#include "files/dead_saves.hpp"

#include "files/system_calls.hpp"
#include "files/temporary_name.hpp"
#include "files/unique_fd.hpp"

#include <ctime>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace files {
namespace {

// Time enough for any save between making its new file and locking it.
constexpr time_t dead_after_s = 10;

// A file as a save leaves it: regular, of the user's own, under its one
// name. Its bits may be any: a save killed after giving the new file the old
// one's bits leaves those.
bool ours_and_left(const struct stat& info)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return S_ISREG(info.st_mode) && info.st_uid == geteuid() && info.st_nlink == 1 &&
           now.tv_sec - info.st_mtim.tv_sec > dead_after_s;
}

void remove_if_dead(const Directory& directory, const char* name)
{
    using sys::Call;
    struct stat seen;
    if (sys::fstatat(Call::look_at_leftover, directory.fd(), name, &seen, AT_SYMLINK_NOFOLLOW) != 0 ||
        !ours_and_left(seen))
        return;
    // Open for writing, as a lock over NFS needs.
    const UniqueFd fd(sys::openat(Call::open_leftover, directory.fd(), name,
                                  O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened;
    if (!fd || sys::fstat(Call::look_at_leftover, fd.get(), &opened) != 0 || opened.st_dev != seen.st_dev ||
        opened.st_ino != seen.st_ino)
        return;
    if (sys::flock(Call::lock_leftover, fd.get(), LOCK_EX | LOCK_NB) != 0)
        return;  // its writer is at work (or no lock can tell: then it stays)
    sys::unlinkat(Call::remove_leftover, directory.fd(), name);
}

}  // namespace

void remove_dead_saves(const Directory& directory, const char* leaf)
{
    DIR* listing = sys::open_listing(directory.fd());
    if (!listing)
        return;
    // Read whole first: removing names while reading may skip others.
    std::vector<std::string> found;
    while (const dirent* entry = readdir(listing)) {
        if (is_temporary_name(entry->d_name, leaf))
            found.emplace_back(entry->d_name);
    }
    closedir(listing);
    for (const std::string& name : found)
        remove_if_dead(directory, name.c_str());
}

}  // namespace files
