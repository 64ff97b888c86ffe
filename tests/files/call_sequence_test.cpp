// Each way of writing makes exactly its system calls, in their order: the
// bytes written, then synced, before the name is given; the rename before
// the directory's sync; after a failed write in place, the old bytes
// written back and synced. A call left out (a sync) or moved (the rename before
// the sync) fails here, where a sweep that fails whatever calls it finds
// cannot tell.
#include "files/write_file.hpp"
#include "tests/support/faults.hpp"
#include "tests/support/file_checks.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"
#include "tests/support/scratch_test.hpp"
#include "tests/support/write_rules.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using files::Rules;
using files::sys::Call;
using testing_support::Faults;
using testing_support::data_rules;
using testing_support::picture_rules;
using testing_support::read_file;
using testing_support::write_bytes;


// The name maker handed to create_first_free: it fills the caller's buffer for the number it is
// given. 1 gives "shot-001.png"; the width is only a minimum, so 1000 gives "shot-1000.png".
// snprintf cuts a name that does not fit and still ends it with a null.
void numbered(unsigned number, std::span<char> name)
{
    std::snprintf(name.data(), name.size(), "shot-%03u.png", number);
}

// Picks the entry point as well as the rules: data and picture both go through replace_file on
// "f", while numbered_picture goes through create_first_free and never touches "f".
enum class Kind { data, picture, numbered_picture };

// One row of the table: what stands in the directory, which calls fail, and the calls that must
// follow. The rows are filled by position, so the order of the fields matters. first_fails comes
// last with an empty default, which lets the rows whose write succeeds leave it out.
struct Way {
    const char* what;
    Kind kind;
    bool old_file;   // "f" stands there before
    bool dead_save;  // a dead save's file beside it
    std::vector<std::pair<Call, int>> conditions;  // calls that always fail, making the way
    // A call that fails through `conditions` is not listed here, but one that fails through
    // `first_fails` is. With open_unnamed refused by EOPNOTSUPP the row goes straight from
    // list_directory to open_named; with the first write failing, that write stands in the list,
    // followed by the truncate and write that undo it.
    std::vector<Call> expected;
    // The first call of each kind fails (and is counted): the write fails,
    // and what stood there stays.
    std::vector<std::pair<Call, int>> first_fails = {};
};

// Looking at what stands there: the path, then the directory's entry; for an
// old file, whether it may be written.
const std::vector<Call> looking_at_a_new_name = {Call::stat, Call::open_directory, Call::stat};
const std::vector<Call> looking_at_an_old_file = {Call::stat, Call::open_directory, Call::stat, Call::access};

// Takes `first` by value, so the shared beginnings stay as they are for the rows after.
std::vector<Call> after(std::vector<Call> first, std::initializer_list<Call> then)
{
    first.insert(first.end(), then);
    return first;
}

// The error chooses the way: EOPNOTSUPP from open_unnamed leads to a named temporary file, EACCES
// to writing in place, and EPERM from chown to writing in place after the new file was already
// opened. An unnamed file is linked before its close, since closing it would lose it; a named one
// is closed first. The two lists of looking calls must stay defined above this table, because its
// rows copy them during start-up, in order of definition.
const Way ways[] = {
    {"data, replacing, through an unnamed file",
     Kind::data,
     true,
     false,
     {},
     after(looking_at_an_old_file, {Call::list_directory, Call::open_unnamed, Call::lock_new, Call::chown, Call::write,
      Call::chmod, Call::sync, Call::link, Call::close, Call::rename, Call::sync_directory})},
    {"data, replacing, without unnamed files",
     Kind::data,
     true,
     false,
     {{Call::open_unnamed, EOPNOTSUPP}},
     after(looking_at_an_old_file, {Call::list_directory, Call::open_named, Call::lock_new, Call::chown, Call::write,
      Call::chmod, Call::sync, Call::close, Call::rename, Call::sync_directory})},
    {"data, a new file, unnamed",
     Kind::data,
     false,
     false,
     {},
     after(looking_at_a_new_name, {Call::list_directory, Call::open_unnamed, Call::lock_new, Call::write, Call::chmod,
      Call::sync, Call::link, Call::close, Call::sync_directory})},
    {"data, a new file, without unnamed files",
     Kind::data,
     false,
     false,
     {{Call::open_unnamed, EOPNOTSUPP}},
     after(looking_at_a_new_name, {Call::list_directory, Call::open_named, Call::lock_new, Call::write, Call::chmod,
      Call::sync, Call::close, Call::link, Call::sync_directory})},
    {"data, a new file, without hard links",
     Kind::data,
     false,
     false,
     {{Call::open_unnamed, EOPNOTSUPP}, {Call::link, EPERM}},
     after(looking_at_a_new_name, {Call::list_directory, Call::open_named, Call::lock_new, Call::write, Call::chmod,
      Call::sync, Call::close, Call::rename_noreplace, Call::sync_directory})},
    {"data, in place",
     Kind::data,
     true,
     false,
     {{Call::open_unnamed, EACCES}},
     after(looking_at_an_old_file, {Call::list_directory, Call::open_existing, Call::stat, Call::lock, Call::read,
      Call::fallocate, Call::write, Call::truncate, Call::sync, Call::close})},
    // A failed write puts the old length and bytes back, and syncs them.
    {"data, in place, the first write failing",
     Kind::data,
     true,
     false,
     {{Call::open_unnamed, EACCES}},
     after(looking_at_an_old_file, {Call::list_directory, Call::open_existing, Call::stat, Call::lock, Call::read,
      Call::fallocate, Call::write, Call::truncate, Call::write, Call::sync}),
     {{Call::write, EIO}}},
    {"data, in place, the sync failing",
     Kind::data,
     true,
     false,
     {{Call::open_unnamed, EACCES}},
     after(looking_at_an_old_file, {Call::list_directory, Call::open_existing, Call::stat, Call::lock, Call::read,
      Call::fallocate, Call::write, Call::truncate, Call::sync, Call::truncate, Call::write, Call::sync}),
     {{Call::sync, EIO}}},
    {"data, in place, not readable: nothing written",
     Kind::data,
     true,
     false,
     {{Call::open_unnamed, EACCES}},
     after(looking_at_an_old_file, {Call::list_directory, Call::open_existing}),
     {{Call::open_existing, EACCES}}},
    {"data, in place, for an owner that cannot be kept",
     Kind::data,
     true,
     false,
     {{Call::chown, EPERM}},
     after(looking_at_an_old_file, {Call::list_directory, Call::open_unnamed, Call::lock_new, Call::open_existing,
      Call::stat, Call::lock, Call::read, Call::fallocate, Call::write, Call::truncate, Call::sync, Call::close})},
    {"data, with a dead save's file beside it",
     Kind::data,
     true,
     true,
     {},
     after(looking_at_an_old_file, {Call::list_directory, Call::look_at_leftover, Call::open_leftover,
      Call::look_at_leftover, Call::lock_leftover, Call::remove_leftover, Call::open_unnamed, Call::lock_new,
      Call::chown, Call::write, Call::chmod, Call::sync, Call::link, Call::close, Call::rename,
      Call::sync_directory})},
    {"a picture, replacing",
     Kind::picture,
     true,
     false,
     {},
     after(looking_at_an_old_file, {Call::open_unnamed, Call::lock_new, Call::chown, Call::write, Call::chmod, Call::sync,
      Call::link, Call::close, Call::rename, Call::sync_directory})},
    {"a picture, a new file",
     Kind::picture,
     false,
     false,
     {},
     after(looking_at_a_new_name, {Call::open_unnamed, Call::lock_new, Call::write, Call::chmod, Call::sync, Call::link,
      Call::close, Call::sync_directory})},
    {"a numbered picture",
     Kind::numbered_picture,
     false,
     false,
     {},
     {Call::open_directory, Call::open_unnamed, Call::lock_new, Call::write, Call::chmod, Call::sync, Call::link,
      Call::close, Call::sync_directory}},
    {"a numbered picture, without unnamed files",
     Kind::numbered_picture,
     false,
     false,
     {{Call::open_unnamed, EOPNOTSUPP}},
     {Call::open_directory, Call::open_named, Call::lock_new, Call::write, Call::chmod, Call::sync, Call::close,
      Call::link, Call::sync_directory}},
};

// Joins the names with ", " so that a mismatch prints both sequences readably. Comparing the
// joined text still catches a call that is missing, extra or out of place.
std::string describe(const std::vector<Call>& calls)
{
    std::string out;
    for (const Call call : calls)
        out += (out.empty() ? "" : ", ") + std::string(files::sys::call_name(call));
    return out;
}

class CallSequence : public testing_support::InScratchDir {};

TEST_F(CallSequence, EachWayOfWritingMakesItsCallsInItsOrder)
{
    // Longer than "old" on purpose: if a failed write in place put the old bytes back without
    // cutting the length, "f" would read "old table\r\n" and the check would fail.
    const std::string bytes = "new table\r\n";
    for (const Way& way : ways) {
        // Each row needs an empty directory: an "f" from the row before would turn a new file into
        // a replacement, and a "shot-001.png" would push the second numbered row on to another
        // number.
        testing_support::empty_dir(dir_.path());
        if (way.old_file)
            write_bytes("f", "old");
        if (way.dead_save) {
            write_bytes(".f.catalogue-dead00", "dead");
            chmod(".f.catalogue-dead00", 0600);
            // Sixty seconds back is well past the ten that protect a young temporary file. The
            // times are set last, since writing the file would renew them.
            const timespec then[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
            utimensat(AT_FDCWD, ".f.catalogue-dead00", then, 0);
        }
        // Made anew for each row, after the files are laid down, so no fault or recorded call
        // carries over from one row to the next.
        Faults faults;
        for (const auto& [call, error] : way.conditions)
            faults.always(call, error);
        // Only the first call of the kind fails, so the second write or sync, the one that
        // restores the old file, can succeed.
        for (const auto& [call, error] : way.first_fails)
            faults.fail_first(call, error);
        const bool fails = !way.first_fails.empty();
        bool written = false;
        if (way.kind == Kind::numbered_picture) {
            char name[32];
            written = files::create_first_free(numbered, name, {bytes.data(), bytes.size()}).ok;
            EXPECT_EQ(read_file("shot-001.png"), bytes) << way.what;
        } else {
            const Rules rules = way.kind == Kind::data ? data_rules : picture_rules;
            written = files::replace_file("f", {bytes.data(), bytes.size()}, rules).ok;
            // This read happens before the calls are compared, so read_file must not make a
            // recorded call itself.
            EXPECT_EQ(read_file("f"), fails ? "old" : bytes) << way.what;
        }
        EXPECT_EQ(written, !fails) << way.what;
        EXPECT_EQ(describe(faults.calls()), describe(way.expected)) << way.what;
    }
}

}  // namespace
