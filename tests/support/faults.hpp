// Makes the files layer's system calls fail as a hostile system would: one
// call of a write after another, or every call of one kind, and records the
// calls made. One Faults at a time; it removes its hook when it goes.
#pragma once

#include "files/system_calls.hpp"

#include <string>
#include <vector>

namespace testing_support {

// Whether the user hears of a failed call as a failed write ("Cannot write
// output file.": the bytes, the file's bits and owner, the syncs, the close)
// or else as a file that could not be opened, made or put in place.
bool is_write_step(files::sys::Call call);
// The calls that come after the new bytes stand whole (the directory's sync
// after the rename; the close after the sync of a file written in place).
bool is_after_the_new_bytes_stand(files::sys::Call call, bool in_place);
// The calls that remove what a dead save left: a failure there fails no
// write (the names stay for the next one).
bool is_tidying(files::sys::Call call);

class Faults {
public:
    Faults();
    ~Faults();
    Faults(const Faults&) = delete;
    Faults& operator=(const Faults&) = delete;

    // Every call of kind `call` fails with `error` (and is not counted):
    // open_unnamed with EOPNOTSUPP is a file system without O_TMPFILE.
    void always(files::sys::Call call, int error);
    // The call number `index` (from 0, since the last clear) fails with
    // `error`; -1 fails none.
    void fail_at(int index, int error);
    // The first call of kind `call` from now on fails with `error` (and is
    // counted): a file the user may write but not read opened for both.
    void fail_first(files::sys::Call call, int error);
    // The process stops with SIGKILL just before call number `index`.
    void kill_at(int index);
    // Forgets the calls made so far; what fails stays.
    void clear_calls();

    const std::vector<files::sys::Call>& calls() const { return calls_; }
    // "open an unnamed file, fchmod, write, ..." for messages.
    std::string describe() const;

private:
    static int hook(files::sys::Call call);

    std::vector<files::sys::Call> calls_;
    std::vector<std::pair<files::sys::Call, int>> always_;
    int fail_at_ = -1;
    int error_ = 0;
    std::vector<std::pair<files::sys::Call, int>> first_;
    int kill_at_ = -1;
};

}  // namespace testing_support
