// A new file written beside the one it is to become: unnamed (O_TMPFILE)
// until it is complete, so that a crash leaves nothing behind, but for the
// moment between giving it a temporary name ("NAME.XXXXXX") and renaming it
// over the old one; under that name from the start where the file system has
// no unnamed files.
#pragma once

#include "files/directory.hpp"
#include "files/outcome.hpp"

#include <climits>
#include <span>
#include <sys/stat.h>

namespace files {

class NewFile {
public:
    explicit NewFile(const Directory& directory) : directory_(directory) {}
    // An unfinished file goes: closed, and its temporary name removed.
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // `leaf`: the name the file is to get, which a temporary name is made from.
    Outcome open(const char* leaf);
    // The owner and group of `old`, as far as the user may give them away.
    Outcome keep_owner(const struct stat& old);
    Outcome set_mode(mode_t mode);
    Outcome write(std::span<const char> bytes);
    Outcome sync();
    // Gives the complete file the name `leaf`, which must be free: fails at
    // the opening stage with EEXIST when it is taken (then another may be tried).
    Outcome publish(const char* leaf);
    // Puts the complete file in place of `leaf`, replacing what is there.
    Outcome replace(const char* leaf);

private:
    Outcome link_unnamed(const char* leaf);
    Outcome close_now();  // once; later calls have nothing to close
    Outcome give_temporary_name(const char* leaf);
    void make_temporary_name(const char* leaf);

    const Directory& directory_;
    int fd_ = -1;
    bool unnamed_ = false;
    bool named_ = false;  // temporary_ is on the disk and ours to remove
    char temporary_[NAME_MAX + 1] = {};
};

}  // namespace files
