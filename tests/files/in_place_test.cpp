// What a failure in writing a file where it stands leaves: the old length
// and bytes given back; a file system that cannot reserve room is written
// without.
#include "files/write_file.hpp"
#include "tests/support/faults.hpp"
#include "tests/support/file_checks.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using files::Outcome;
using files::Rules;
using files::Stage;
using files::sys::Call;
using testing_support::Faults;
using testing_support::names;
using testing_support::read_file;
using testing_support::write_bytes;

constexpr Rules data_rules{.in_place_fallback = true, .into_non_regular = false};

Outcome put(const std::string& bytes, Rules rules)
{
    return files::replace_file("f", {bytes.data(), bytes.size()}, rules);
}

std::string describe(const Outcome& o)
{
    if (o.ok)
        return "done";
    return std::string(o.stage == Stage::opening ? "opening: " : "writing: ") + o.reason();
}

struct stat stat_of(const char* path)
{
    struct stat info {};
    lstat(path, &info);
    return info;
}

class InPlaceFallback : public ::testing::Test {
protected:
    const testing_support::ScratchDir dir_{testing_support::ScratchDir::Enter::yes};
};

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

}  // namespace
