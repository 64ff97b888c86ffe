// The names a run is to write at its end, checked at its start: what goes
// through its folder by the folder, anything else by opening it as it will
// be written, held open so that a FIFO's reader does not see its end; and
// when two names are one file.
#include "files/write_check.hpp"
#include "tests/support/faults.hpp"
#include "tests/support/file_checks.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_test.hpp"
#include "tests/support/write_rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using files::sys::Call;
using testing_support::describe;
using testing_support::write_bytes;

class WriteCheck : public testing_support::InScratchDir {};

TEST_F(WriteCheck, AFileByItsFolderAnythingElseByOpeningIt)
{
    write_bytes("there", "old");
    fs::create_directory("folder");
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    struct Case {
        const char* name;
        Call failing;  // with EROFS; Call::close for none
        const char* outcome;
        bool held;
    };
    const Case cases[] = {
        {"new", Call::close, "done", false},
        {"there", Call::close, "done", false},
        {"no/such/new", Call::close, "opening: No such file or directory", false},
        {"there/new", Call::close, "opening: Not a directory", false},
        {"new", Call::access, "opening: Read-only file system", false},
        {"there", Call::access, "opening: Read-only file system", false},
        {"folder", Call::close, "opening: Is a directory", false},
        {"fifo", Call::close, "opening: a FIFO with no reader", false},
        {"/dev/null", Call::access, "done", true},
        {"/dev/stdout", Call::access, "done", true},
    };
    for (const Case& c : cases) {
        testing_support::Faults faults;
        faults.always(c.failing, EROFS);
        files::NamedFile held;
        EXPECT_EQ(describe(files::check_writable(c.name, held)), c.outcome) << c.name;
        EXPECT_EQ(bool(held.fd), c.held) << c.name;
    }
    EXPECT_EQ(testing_support::read_file("there"), "old");
    EXPECT_FALSE(fs::exists("new"));
}

// Without /proc (a chroot) a device is opened all the same: no name there
// leads to a descriptor of ours.
TEST_F(WriteCheck, ADeviceWithoutProcIsOpened)
{
    std::vector<Call> calls;
    {
        testing_support::Faults faults;
        files::NamedFile held;
        ASSERT_EQ(describe(files::check_writable("/dev/null", held)), "done");
        calls = faults.calls();
    }
    // The look at /proc/self/fd comes just before the open.
    const auto open = std::find(calls.begin(), calls.end(), Call::open_existing);
    ASSERT_TRUE(open != calls.begin() && open != calls.end() && open[-1] == Call::stat);
    testing_support::Faults faults;
    faults.fail_at(static_cast<int>(open - calls.begin() - 1), ENOENT);
    files::NamedFile held;
    EXPECT_EQ(describe(files::check_writable("/dev/null", held)), "done");
    EXPECT_TRUE(held.fd);
}

// Opened and closed at once, the FIFO would give a reader waiting on it
// its end before the export is written.
TEST_F(WriteCheck, AFifoIsHeldOpenForItsReader)
{
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    const int reader = open("fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    char byte = 0;
    {
        files::NamedFile held;
        ASSERT_EQ(describe(files::check_writable("fifo", held)), "done");
        errno = 0;
        EXPECT_EQ(read(reader, &byte, 1), -1) << "the end of the file, before the write";
        EXPECT_EQ(errno, EAGAIN);
    }
    EXPECT_EQ(read(reader, &byte, 1), 0) << "the end, once let go";
    close(reader);
}

TEST_F(WriteCheck, TwoNamesAreOneFileWhereTheyWriteOneRegularFile)
{
    write_bytes("a", "a");
    write_bytes("b", "b");
    fs::create_hard_link("a", "a-too");
    fs::create_symlink("a", "link-to-a");
    fs::create_symlink("new", "link-to-new");
    fs::create_directory("sub");
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"a", "a", true},         {"a", "./a", true},           {"a", "a-too", true},
        {"a", "link-to-a", true}, {"new", "link-to-new", true}, {"new", "sub/../new", true},
        {"a", "b", false},        {"new", "other", false},      {"new", "sub/new", false},
        {"a", "new", false},      {"/dev/null", "/dev/null", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(files::same_file(c.a, c.b), c.same) << c.a << " " << c.b;

    const int fd = open("a", O_RDONLY);
    EXPECT_TRUE(files::names_file_at("link-to-a", fd));
    EXPECT_FALSE(files::names_file_at("b", fd));
    close(fd);
}

}  // namespace
