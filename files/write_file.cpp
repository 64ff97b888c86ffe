#include "files/write_file.hpp"

#include "files/directory.hpp"
#include "files/in_place.hpp"
#include "files/new_file.hpp"
#include "files/place.hpp"
#include "files/regular_file.hpp"
#include "files/system_calls.hpp"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

Outcome replace_file(const char* path, std::span<const char> bytes, Rules rules)
{
    Place place;
    if (Outcome found = find_place(path, place); !found.ok)
        return found;
    Directory directory;
    if (Outcome opened = directory.open(place.directory); !opened.ok)
        return opened;

    struct stat old;
    const bool exists = sys::fstatat(directory.fd(), place.leaf, &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT)
        return failed(Stage::opening, errno);
    if (exists && S_ISLNK(old.st_mode))  // put there since the links were followed
        return failed(Stage::opening, ELOOP);
    if (exists && S_ISDIR(old.st_mode))
        return failed(Stage::opening, EISDIR);
    if (exists && !S_ISREG(old.st_mode)) {
        if (!rules.into_non_regular)
            return failed(Stage::opening, not_a_regular_file);
        return write_directly(directory, place.leaf, old, bytes);
    }
    // Replacing a write-protected file through its directory would get
    // round the protection.
    if (exists && sys::faccessat(directory.fd(), place.leaf, W_OK, 0) != 0)
        return failed(Stage::opening, errno);

    return replace_regular_file(directory, place.leaf, exists ? &old : nullptr, bytes, rules);
}

Outcome create_first_free(NameFor name_for, std::span<char> name, std::span<const char> bytes)
{
    Directory directory;
    if (Outcome opened = directory.open("."); !opened.ok)
        return opened;
    NewFile file(directory);
    name_for(1, name);
    Outcome done = file.open(name.data());
    if (done.ok)
        done = file.fill(bytes, new_file_mode());
    for (unsigned number = 2; done.ok; ++number) {
        done = file.publish(name.data());
        const bool taken = !done.ok && done.error == EEXIST;
        if (!taken)
            break;
        name_for(number, name);
        done = succeeded();
    }
    return done.ok ? directory.sync() : done;
}

}  // namespace files
