#include "files/write_file.hpp"

#include "files/directory.hpp"
#include "files/descriptor.hpp"
#include "files/in_place.hpp"
#include "files/named_file.hpp"
#include "files/new_file.hpp"
#include "files/place.hpp"
#include "files/regular_file.hpp"
#include "files/system_calls.hpp"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace files {
namespace {

// Writes `bytes` into what a descriptor link at `place` leads to, as it
// stands: a regular file (perhaps one whose name is gone) is written over
// from its start and cut to their length, or, where the descriptor was
// opened for appending, added at its end; anything else takes them as
// they come.
Outcome write_through_descriptor(const Place& place, std::span<const char> bytes)
{
    NamedFile file;
    if (Outcome opened = open_as_is(place, file); !opened.ok)
        return opened;
    Outcome done = write_all(file.fd.get(), bytes);
    if (done.ok && S_ISREG(file.info.st_mode)) {
        if (!file.appending && sys::ftruncate(file.fd.get(), static_cast<off_t>(bytes.size())) != 0)
            done = failed(Stage::writing, errno);
        else if (sys::fsync(sys::Call::sync, file.fd.get()) != 0)
            done = failed(Stage::writing, errno);
    }
    const Outcome closed = close_checked(file.fd.release());
    return done.ok ? closed : done;
}

}  // namespace

Outcome replace_file(const char* path, std::span<const char> bytes, Rules rules)
{
    Place place;
    // What the user named may be a descriptor (/dev/stdout, /dev/fd/3),
    // whose file has no name to be found again: it is written as it is.
    bool descriptor_link = false;
    const Outcome found = rules.into_non_regular
                              ? find_place_to_descriptor(path, place, descriptor_link)
                              : find_place(path, place);
    if (!found.ok)
        return found;
    if (descriptor_link)
        return write_through_descriptor(place, bytes);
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
