// Opening a file the user named for writing where it stands, without
// emptying it: the file a session is recorded into, and whatever a name
// through /proc's descriptor links leads to (`/dev/stdout`, `/dev/fd/3`).
#pragma once

#include "files/outcome.hpp"
#include "files/place.hpp"
#include "files/unique_fd.hpp"

#include <climits>
#include <sys/stat.h>

namespace files {

struct NamedFile {
    UniqueFd fd;
    struct stat info {};       // what was opened
    bool created = false;      // by open_named: removed by remove_created
    // A descriptor of ours that was opened for appending (`>> log` behind
    // /dev/stdout): opened so again, written at its end and never cut.
    bool appending = false;
    char path[PATH_MAX] = "";  // where it was found, its links followed
};

// Opens what `place` names for writing as the kernel finds it (a descriptor
// link followed as such, for appending where that descriptor of ours was
// opened so): no truncation, and a FIFO that nobody reads is
// refused at once (fifo_without_reader), never waited on; once open, writes
// wait as any writer's would. A socket, which opens by no name, is written
// through a copy of the descriptor when it is one of ours. A directory is
// refused. Fails at the opening stage.
Outcome open_as_is(const Place& place, NamedFile& file);

// Opens the file at `path` for writing without emptying it, creating it
// (0666 less the umask) where none is. Links are followed as find_place
// follows them (a link another user planted in a sticky directory is
// refused), a descriptor link as open_as_is does.
Outcome open_named(const char* path, NamedFile& file);

// Removes the file open_named created, if its name still names that file.
void remove_created(const NamedFile& file);

}  // namespace files
