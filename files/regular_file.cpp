#include "files/regular_file.hpp"

#include "files/dead_saves.hpp"
#include "files/in_place.hpp"
#include "files/new_file.hpp"

#include <cerrno>

namespace files {
namespace {

// What making a file answers in a directory that takes none: no right to
// (EACCES, EPERM), no inode or block left for it, no quota left.
bool takes_no_new_file(int error)
{
    return error == EACCES || error == EPERM || error == ENOSPC || error == EDQUOT;
}

}  // namespace

Outcome replace_regular_file(const Directory& directory, const char* leaf, const struct stat* old,
                             std::span<const char> bytes, Rules rules)
{
    if (rules.remove_dead_saves)
        remove_dead_saves(directory, leaf);
    const bool may_go_in_place = old && rules.in_place_fallback;
    NewFile file(directory);
    if (Outcome opened = file.open(leaf); !opened.ok) {
        if (may_go_in_place && takes_no_new_file(opened.error))
            return write_in_place(directory, leaf, bytes);
        return opened;
    }
    // The owner first, so that where it cannot be kept no byte was written
    // in vain. Giving a file away takes its set-ID bits: those come last.
    mode_t mode = new_file_mode();
    if (old) {
        mode = old->st_mode & 07777;
        Outcome owned = file.keep_owner(*old);
        if (!owned.ok && owned.error == EPERM) {
            if (may_go_in_place) {
                file.discard();
                return write_in_place(directory, leaf, bytes);
            }
            // A file of the user's own now: set-ID bits would grant the
            // user's rights, not the old owner's.
            file.keep_group(*old);
            mode &= ~mode_t{S_ISUID | S_ISGID};
            owned = succeeded();
        }
        if (!owned.ok)
            return owned;
    }
    Outcome done = file.fill(bytes, mode);
    // A new file needs no temporary name: it appears whole under its own.
    if (done.ok && !old) {
        done = file.publish(leaf);
        if (!done.ok && done.error == EEXIST)  // made by someone else meanwhile
            done = file.replace(leaf);
    } else if (done.ok) {
        done = file.replace(leaf);
        if (!done.ok && done.error == EPERM && may_go_in_place) {
            file.discard();
            return write_in_place(directory, leaf, bytes);
        }
    }
    return done.ok ? directory.sync() : done;
}

}  // namespace files
