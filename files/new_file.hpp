// A new file written beside the one it is to become: unnamed (O_TMPFILE)
// until it is complete, so that a crash leaves nothing behind, but for the
// moment between giving it a temporary name (".NAME.catalogue-XXXXXX") and
// renaming it over the old one; under that name from the start where the
// file system has no unnamed files. It is locked (flock) from before it has
// a name until it is renamed, so that a save that finds the temporary name
// can tell a live writer's from a dead one's.
#pragma once

#include "files/directory.hpp"
#include "files/outcome.hpp"
#include "files/unique_fd.hpp"

#include <climits>
#include <span>
#include <sys/stat.h>

namespace files {

// What a new file's permission bits are: 0666 less the umask.
mode_t new_file_mode();

class NewFile {
public:
    explicit NewFile(const Directory& directory) : directory_(directory) {}
    // An unfinished file goes (see discard).
    ~NewFile() { discard(); }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // `leaf`: the name the file is to get, which a temporary name is made from.
    Outcome open(const char* leaf);
    // The owner and group of `old`. Fails with EPERM where the user may not
    // give them (only root gives a file away); a file system that keeps no
    // owners (ENOSYS, EOPNOTSUPP) has nothing to give, which is no failure.
    Outcome keep_owner(const struct stat& old);
    // As much of it as the user may: the group of `old` where the user is
    // in it. Never fails.
    void keep_group(const struct stat& old);
    // Writes `bytes`, gives the file the bits `mode` (after the bytes, as
    // writing takes the set-user-ID and set-group-ID bits) and syncs it.
    Outcome fill(std::span<const char> bytes, mode_t mode);
    // Gives the complete file the name `leaf`, which must be free: fails at
    // the opening stage with EEXIST when it is taken (then another may be tried).
    Outcome publish(const char* leaf);
    // Puts the complete file in place of `leaf`, replacing what is there.
    Outcome replace(const char* leaf);
    // Closes the file and removes its temporary name, if it has one.
    void discard();

private:
    Outcome lock();
    Outcome link_unnamed(const char* leaf);
    Outcome close_now();  // once; later calls have nothing to close
    Outcome give_temporary_name(const char* leaf);
    Outcome rename_to_free_name(const char* leaf);

    const Directory& directory_;
    UniqueFd fd_;
    // The file's lock, held from the close until the rename.
    UniqueFd lock_holder_;
    bool unnamed_ = false;
    bool named_ = false;  // temporary_ is on the disk and ours to remove
    char temporary_[NAME_MAX + 1] = {};
};

}  // namespace files
