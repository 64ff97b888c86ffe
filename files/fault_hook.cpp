// What tests use to make the files layer's system calls fail, in a library
// of its own that only tests link: the shipped program has no such entry
// point and always makes the plain calls.
#include "files/system_calls.hpp"

namespace files::sys {

namespace internal {
extern FaultHook fault_hook;
}  // namespace internal

const char* call_name(Call call)
{
    switch (call) {
    case Call::open_directory: return "open the directory";
    case Call::open_unnamed: return "open an unnamed file";
    case Call::open_named: return "open a temporary file";
    case Call::open_existing: return "open the file";
    case Call::stat: return "stat";
    case Call::read_link: return "readlink";
    case Call::access: return "access";
    case Call::lock: return "flock";
    case Call::chown: return "fchown";
    case Call::chmod: return "fchmod";
    case Call::fallocate: return "fallocate";
    case Call::read: return "read";
    case Call::write: return "write";
    case Call::truncate: return "ftruncate";
    case Call::set_flags: return "fcntl";
    case Call::sync: return "fsync";
    case Call::sync_directory: return "fsync the directory";
    case Call::link: return "linkat";
    case Call::rename: return "rename";
    case Call::close: return "close";
    case Call::lock_new: return "flock the new file";
    case Call::list_directory: return "list the directory";
    case Call::look_at_leftover: return "stat a dead save's file";
    case Call::open_leftover: return "open a dead save's file";
    case Call::lock_leftover: return "flock a dead save's file";
    case Call::remove_leftover: return "remove a dead save's file";
    case Call::rename_noreplace: return "rename onto a free name";
    case Call::lock_journal: return "flock a journal";
    }
    return "?";
}

void set_fault_hook(FaultHook hook)
{
    internal::fault_hook = hook;
}

}  // namespace files::sys
