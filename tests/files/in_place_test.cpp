// When a file is written where it stands, and what a failure there leaves:
// every way the new file cannot be made or put in place sends a data file
// there (never a picture), and a failed write in place gives back the old
// length and bytes.
#include "files/write_file.hpp"
#include "tests/support/faults.hpp"
#include "tests/support/file_checks.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"
#include "tests/support/scratch_test.hpp"
#include "tests/support/write_rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using files::Outcome;
using files::Rules;
using files::sys::Call;
using testing_support::Faults;
using testing_support::describe;
using testing_support::names;
using testing_support::picture_rules;
using testing_support::read_file;
using testing_support::stat_of;
using testing_support::write_bytes;

// As a table is written, but without removing dead saves first.
constexpr Rules data_rules{.in_place_fallback = true, .into_non_regular = false};

Outcome put(const std::string& bytes, Rules rules)
{
    return files::replace_file("f", {bytes.data(), bytes.size()}, rules);
}

class InPlaceFallback : public testing_support::InScratchDir {};

// Each way the new file is refused, made so through the seam: the data file
// is written over where it stands (the same inode, its bits kept, no other
// name left); the picture is refused with the reason, and the old file kept.
TEST_F(InPlaceFallback, EveryRefusalOfTheNewFileWritesTheDataFileInPlace)
{
    struct Case {
        const char* what;
        std::vector<std::pair<Call, int>> faults;
        const char* picture;  // what the picture gets
    };
    const Case cases[] = {
        {"no right to make a file", {{Call::open_unnamed, EACCES}}, "opening: Permission denied"},
        {"no file allowed", {{Call::open_unnamed, EPERM}}, "opening: Operation not permitted"},
        {"no inode left", {{Call::open_unnamed, ENOSPC}}, "opening: No space left on device"},
        {"no quota left", {{Call::open_unnamed, EDQUOT}}, "opening: Disk quota exceeded"},
        {"no inode left, without unnamed files",
         {{Call::open_unnamed, EOPNOTSUPP}, {Call::open_named, ENOSPC}},
         "opening: No space left on device"},
        {"no quota left, without unnamed files",
         {{Call::open_unnamed, EOPNOTSUPP}, {Call::open_named, EDQUOT}},
         "opening: Disk quota exceeded"},
        {"the old owner cannot be given", {{Call::chown, EPERM}}, "done"},
        {"the old owner cannot be given, without unnamed files",
         {{Call::open_unnamed, EOPNOTSUPP}, {Call::chown, EPERM}},
         "done"},
        {"a sticky directory refuses the rename", {{Call::rename, EPERM}}, "opening: Operation not permitted"},
        {"a sticky directory refuses the rename, without unnamed files",
         {{Call::open_unnamed, EOPNOTSUPP}, {Call::rename, EPERM}},
         "opening: Operation not permitted"},
    };
    const std::string old_bytes(300, 'o');
    const std::string new_bytes(5000, 'n');
    for (const Case& c : cases) {
        testing_support::empty_dir(dir_.path());
        write_bytes("f", old_bytes);
        ASSERT_EQ(chmod("f", 0604), 0);
        const ino_t inode = stat_of("f").st_ino;
        Faults faults;
        for (const auto& [call, error] : c.faults)
            faults.always(call, error);

        EXPECT_EQ(describe(put(new_bytes, data_rules)), "done") << c.what;
        EXPECT_TRUE(read_file("f") == new_bytes) << c.what;
        EXPECT_EQ(stat_of("f").st_ino, inode) << c.what << ": written where it stands";
        EXPECT_EQ(testing_support::mode_of("f"), 0604u) << c.what;
        EXPECT_EQ(names(), std::vector<std::string>{"f"}) << c.what << ": the new file removed";

        write_bytes("f", old_bytes);
        const std::string picture = describe(put(new_bytes, picture_rules));
        EXPECT_EQ(picture, c.picture) << c.what << ": a picture is never written in place";
        EXPECT_TRUE(read_file("f") == (picture == "done" ? new_bytes : old_bytes)) << c.what;
        EXPECT_EQ(names(), std::vector<std::string>{"f"}) << c.what;
    }
}

// A picture whose old owner cannot be kept becomes the user's own: the
// set-ID bits would grant the user's rights, so they go.
TEST_F(InPlaceFallback, APictureThatCannotKeepItsOwnerLosesItsSetIdBits)
{
    write_bytes("f", "old");
    ASSERT_EQ(chmod("f", 06755), 0);
    const ino_t inode = stat_of("f").st_ino;
    Faults faults;
    faults.always(Call::chown, EPERM);
    EXPECT_EQ(describe(put("picture", picture_rules)), "done");
    EXPECT_EQ(read_file("f"), "picture");
    EXPECT_NE(stat_of("f").st_ino, inode);
    EXPECT_EQ(testing_support::mode_of("f"), 0755u);
}

// Another user saving over root's file that anyone may write, in a
// directory anyone may write (plain and sticky): the file stays root's.
TEST_F(InPlaceFallback, AnotherUsersSaveKeepsTheOwnerAndGroup)
{
    if (!testing_support::is_root())
        GTEST_SKIP() << "needs two users: run as root";
    for (const mode_t directory_mode : {0777, 01777}) {
        testing_support::empty_dir(dir_.path());
        write_bytes("f", "root's\r\n");
        ASSERT_EQ(chmod("f", 0666), 0);
        ASSERT_EQ(chmod(".", directory_mode), 0);
        const int status = testing_support::in_child(
            [] { return describe(put("saved by nobody\r\n", data_rules)) == "done" ? 0 : 1; }, true);
        EXPECT_EQ(status, 0) << std::oct << directory_mode;
        const struct stat now = stat_of("f");
        EXPECT_EQ(now.st_uid, 0u) << std::oct << directory_mode;
        EXPECT_EQ(now.st_gid, 0u) << std::oct << directory_mode;
        EXPECT_EQ(now.st_mode & 07777, 0666u) << std::oct << directory_mode;
        EXPECT_EQ(read_file("f"), "saved by nobody\r\n") << std::oct << directory_mode;
        EXPECT_EQ(names(), std::vector<std::string>{"f"}) << std::oct << directory_mode;
    }
    ASSERT_EQ(chmod(".", 0700), 0);
}

class InPlaceWrite : public InPlaceFallback {
protected:
    void SetUp() override { faults_.always(Call::open_unnamed, EACCES); }
    Faults faults_;
};

// A file system that cannot reserve room (FUSE, NFSv3) is written all the
// same, without a reservation.
TEST_F(InPlaceWrite, WhereNoRoomCanBeReservedTheFileIsWrittenWithout)
{
    faults_.always(Call::fallocate, EOPNOTSUPP);
    write_bytes("f", "old\r\n");
    const std::string bytes(3000, 'n');
    EXPECT_EQ(describe(put(bytes, data_rules)), "done");
    EXPECT_EQ(read_file("f"), bytes);
}

// Whatever fails, before or after the first byte is written over, the file
// is its old self again: its length and its bytes. Where every write fails
// (a disk error), nothing can be written back: a failure before the first
// byte still leaves the file as it was, not made longer.
TEST_F(InPlaceFallback, AFailedWriteGivesBackTheOldLengthAndBytes)
{
    struct Case {
        const char* what;
        Call call;
        int error;
        bool always;  // else only the first such call
        const char* outcome;
    };
    const Case cases[] = {
        {"no room to reserve", Call::fallocate, ENOSPC, false, "writing: No space left on device"},
        {"the first write failing", Call::write, EIO, false, "writing: Input/output error"},
        {"every write failing", Call::write, EIO, true, "writing: Input/output error"},
        {"the cut to length failing", Call::truncate, EIO, false, "writing: Input/output error"},
        {"the sync failing", Call::sync, EIO, false, "writing: Input/output error"},
    };
    const std::string old_bytes = "old table\r\n";
    for (const std::size_t size : {std::size_t{3}, std::size_t{3000}}) {
        for (const Case& c : cases) {
            const std::string where = std::string(c.what) + ", " + std::to_string(size) + " bytes";
            const std::string new_bytes(size, 'n');
            Faults faults;
            faults.always(Call::open_unnamed, EACCES);
            write_bytes("f", old_bytes);
            EXPECT_EQ(describe(put(new_bytes, data_rules)), "done") << where;
            const std::vector<Call> calls = faults.calls();
            std::size_t at = 0;
            while (at < calls.size() && calls[at] != c.call)
                ++at;
            ASSERT_LT(at, calls.size()) << where << ": " << faults.describe();

            write_bytes("f", old_bytes);
            faults.clear_calls();
            if (c.always)
                faults.always(c.call, c.error);
            else
                faults.fail_at(static_cast<int>(at), c.error);
            EXPECT_EQ(describe(put(new_bytes, data_rules)), c.outcome) << where;
            EXPECT_EQ(stat_of("f").st_size, static_cast<off_t>(old_bytes.size())) << where;
            EXPECT_EQ(read_file("f"), old_bytes) << where;
        }
    }
}

// The old bytes are kept to be put back: where they cannot be (a file the
// user may write but not read, one over 1 MiB) nothing is written, not even
// the reservation, and the reason says why; a file of 1 MiB is still kept.
TEST_F(InPlaceWrite, AFileWhoseOldBytesCannotBeKeptIsRefusedUntouched)
{
    struct Case {
        const char* what;
        std::size_t old_size;
        bool unreadable;
        const char* outcome;
    };
    const Case cases[] = {
        {"not readable", 300, true, "opening: not readable, so not written in place"},
        {"over 1 MiB", (1u << 20) + 1, false, "opening: larger than 1 MiB, so not written in place"},
        {"1 MiB", 1u << 20, false, "done"},
    };
    const std::string new_bytes(5000, 'n');
    for (const Case& c : cases) {
        const std::string old_bytes(c.old_size, 'o');
        write_bytes("f", old_bytes);
        faults_.clear_calls();
        if (c.unreadable)
            faults_.fail_first(Call::open_existing, EACCES);
        EXPECT_EQ(describe(put(new_bytes, data_rules)), c.outcome) << c.what;
        const bool written = std::strcmp(c.outcome, "done") == 0;
        EXPECT_TRUE(read_file("f") == (written ? new_bytes : old_bytes)) << c.what;
        const std::vector<Call> calls = faults_.calls();
        for (const Call changing : {Call::fallocate, Call::write, Call::truncate})
            EXPECT_EQ(std::count(calls.begin(), calls.end(), changing), written ? 1 : 0)
                << c.what << ": " << faults_.describe();
    }
}

}  // namespace
