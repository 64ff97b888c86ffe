#include "tests/fuzz/save_faults.hpp"

#include <array>
#include <cerrno>
#include <span>

namespace session_check {
namespace {

using files::sys::Call;

constexpr std::size_t kinds = static_cast<std::size_t>(Call::close) + 1;
constexpr std::size_t most_faults = 3;
constexpr std::size_t fault_bytes = 4;

// What the system may answer to each kind of call (their manual pages): a
// full or failing disk, no right to it, a file system that lacks a feature, a
// name taken, a signal. An error a call cannot give would try paths the
// program need not have.
std::span<const int> errors_of(Call call)
{
    static constexpr int open_directory[] = {EACCES, ENOENT, ENOTDIR, ELOOP, EMFILE, ENFILE, ENOMEM, EINTR};
    static constexpr int open_unnamed[] = {EOPNOTSUPP, EISDIR, EINVAL, EACCES, EPERM, ENOSPC,
                                           EDQUOT, EROFS, EMFILE, EIO};
    static constexpr int open_named[] = {EEXIST, EACCES, EPERM, ENOSPC, EDQUOT, EROFS, EMFILE, EIO, EINTR};
    static constexpr int open_existing[] = {EACCES, EPERM, ELOOP, ENXIO, ETXTBSY, EROFS, ENOENT,
                                            EISDIR, EMFILE, EINTR};
    static constexpr int stat[] = {EACCES, ENOENT, ENOTDIR, ELOOP, ENOMEM, EOVERFLOW, EIO};
    static constexpr int read_link[] = {EINVAL, ENOENT, EACCES, ELOOP, EIO};
    static constexpr int access[] = {EACCES, EROFS, ETXTBSY, ENOENT, EIO};
    static constexpr int lock[] = {EWOULDBLOCK, EINTR, ENOLCK};
    static constexpr int owner_or_mode[] = {EPERM, EROFS, EIO, ENOSYS, EOPNOTSUPP};
    static constexpr int fallocate[] = {ENOSPC, EDQUOT, EFBIG, EIO, EOPNOTSUPP, EINTR, EINVAL};
    static constexpr int read[] = {EIO, EINTR};
    static constexpr int write[] = {EIO, ENOSPC, EDQUOT, EFBIG, EINTR};
    static constexpr int truncate[] = {EIO, EFBIG, EINTR, EPERM, EROFS};
    static constexpr int set_flags[] = {EINVAL};
    static constexpr int sync[] = {EIO, ENOSPC, EDQUOT, EROFS, EINVAL};
    static constexpr int sync_directory[] = {EIO, EINVAL, ENOSPC};
    static constexpr int link[] = {EEXIST, EACCES, EPERM, EMLINK, ENOENT, ENOSPC, EDQUOT,
                                   EROFS, EXDEV, EIO, EOPNOTSUPP, ENOSYS};
    static constexpr int rename[] = {EACCES, EPERM, EBUSY, ENOSPC, EDQUOT, EROFS, EXDEV, EIO, ENOENT};
    static constexpr int close[] = {EIO, ENOSPC, EDQUOT, EINTR};
    switch (call) {
    case Call::open_directory: return open_directory;
    case Call::open_unnamed: return open_unnamed;
    case Call::open_named: return open_named;
    case Call::open_existing: return open_existing;
    case Call::stat: return stat;
    case Call::read_link: return read_link;
    case Call::access: return access;
    case Call::lock: return lock;
    case Call::chown:
    case Call::chmod: return owner_or_mode;
    case Call::fallocate: return fallocate;
    case Call::read: return read;
    case Call::write: return write;
    case Call::truncate: return truncate;
    case Call::set_flags: return set_flags;
    case Call::sync: return sync;
    case Call::sync_directory: return sync_directory;
    case Call::link: return link;
    case Call::rename: return rename;
    case Call::close: return close;
    default: break;  // a kind of call added since: the error any call may give
    }
    static constexpr int any[] = {EIO};
    return any;
}

struct Fault {
    int save;
    Call call;
    unsigned ordinal;
    int error;
};

std::array<Fault, most_faults> plan;
std::size_t planned = 0;

int save_number = -1;  // the save in progress, from 0; -1 before the first
std::array<unsigned, kinds> calls_made;
SaveCalls met;
bool opened_in_place = false;

// Which message a failure of `call` may bring, by what the call is for:
// opening, creating or putting the file in place, or writing, syncing or
// closing it. Giving the file its owner and mode, reading back the old
// bytes and reserving room are neither plainly: either message may follow.
void note_strike(Call call)
{
    ++met.struck;
    switch (call) {
    case Call::write:
    case Call::truncate:
    case Call::sync:
    case Call::sync_directory:
    case Call::close:
        met.struck_writing = true;
        break;
    case Call::chown:
    case Call::chmod:
    case Call::read:
    case Call::fallocate:
        met.struck_writing = met.struck_opening = true;
        break;
    default:
        met.struck_opening = true;
        break;
    }
}

int strike(Call call)
{
    const auto kind = static_cast<std::size_t>(call);
    if (save_number < 0 || kind >= kinds)
        return 0;
    const unsigned ordinal = ++calls_made[kind];
    int error = 0;
    for (std::size_t i = 0; i < planned && error == 0; ++i)
        if (plan[i].save == save_number && plan[i].call == call && plan[i].ordinal == ordinal)
            error = plan[i].error;
    if (opened_in_place && (call == Call::write || call == Call::truncate))
        met.overwriting = true;
    if (call == Call::open_existing && error == 0)
        opened_in_place = true;
    if (error != 0) {
        note_strike(call);
        if (met.overwriting)
            ++met.struck_overwriting;
    }
    return error;
}

}  // namespace

std::size_t read_fault_plan(const std::uint8_t* data, std::size_t size)
{
    planned = 0;
    if (size == 0)
        return 0;
    std::size_t wanted = data[0] % (most_faults + 1);
    if (wanted * fault_bytes > size - 1)
        wanted = (size - 1) / fault_bytes;
    for (; planned < wanted; ++planned) {
        const std::uint8_t* f = data + 1 + planned * fault_bytes;
        const auto call = static_cast<Call>(f[1] % kinds);
        const std::span<const int> errors = errors_of(call);
        plan[planned] = {f[0] % 4, call, f[2] % 4u + 1, errors[f[3] % errors.size()]};
    }
    return 1 + planned * fault_bytes;
}

void arm_faults()
{
    save_number = -1;
    files::sys::set_fault_hook(strike);
}

void disarm_faults()
{
    files::sys::set_fault_hook(nullptr);
    save_number = -1;
}

void begin_save()
{
    ++save_number;
    calls_made.fill(0);
    met = {};
    opened_in_place = false;
}

const SaveCalls& save_calls() { return met; }

bool any_save() { return save_number >= 0; }

}  // namespace session_check
