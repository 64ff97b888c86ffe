// Writing through /proc's descriptor links (/dev/fd/N, /proc/self/fd/N, what
// /dev/stdout leads to): the kernel's own links, whose text names no file to
// be found by name. What the descriptor holds takes the bytes as it is: a
// pipe, a regular file written over from its start and cut to length (never
// truncated first), a file whose name is gone, a socket.
#include "files/write_file.hpp"
#include "tests/support/faults.hpp"
#include "tests/support/file_checks.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"
#include "tests/support/write_rules.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using files::Outcome;
using testing_support::names;
using testing_support::picture_rules;
using testing_support::read_file;
using testing_support::write_bytes;

const std::string new_bytes = "new picture";
const std::string old_bytes(100, 'o');

std::string put(const std::string& path)
{
    const Outcome o = files::replace_file(path.c_str(), {new_bytes.data(), new_bytes.size()}, picture_rules);
    return o.ok ? "done" : o.reason();
}

// The names a descriptor `fd` of ours goes by.
std::vector<std::string> names_of(int fd)
{
    const std::string n = std::to_string(fd);
    return {"/dev/fd/" + n, "/proc/self/fd/" + n, "link-to-fd-" + n};
}

// What one read from `fd` gives, up to 200 bytes; a failed read fails the test.
std::string read_once(int fd)
{
    std::string got(200, '\0');
    const ssize_t length = read(fd, got.data(), got.size());
    EXPECT_GE(length, 0) << std::strerror(errno);
    got.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return got;
}

class DescriptorLink : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int fd = 0; fd < 64; ++fd)  // a link of our own on the way
            fs::create_symlink("/dev/fd/" + std::to_string(fd), "link-to-fd-" + std::to_string(fd));
    }
    // The names in the directory but the links.
    static std::vector<std::string> files_here()
    {
        std::vector<std::string> found;
        for (const std::string& name : names())
            if (name.rfind("link-to-fd-", 0) != 0)
                found.push_back(name);
        return found;
    }
    const testing_support::ScratchDir dir_{testing_support::ScratchDir::Enter::yes};
};

// From its start and cut to length; where our descriptor was opened for
// appending (a log behind `>>`), at its end and never cut.
TEST_F(DescriptorLink, ARegularFileIsWrittenWhereItStandsAndCutToLength)
{
    for (const std::string& name : names_of(20)) {
        for (const bool appending : {false, true}) {
            write_bytes("x.png", old_bytes);
            const int fd = open("x.png", O_RDWR | (appending ? O_APPEND : 0));
            ASSERT_EQ(dup2(fd, 20), 20);
            close(fd);
            struct stat before;
            ASSERT_EQ(stat("x.png", &before), 0);

            EXPECT_EQ(put(name), "done") << name;
            if (appending)
                EXPECT_EQ(read_file("x.png"), old_bytes + new_bytes) << name << ": at its end, not cut";
            else
                EXPECT_EQ(read_file("x.png"), new_bytes) << name << ": from the start, cut to length";
            struct stat after;
            ASSERT_EQ(stat("x.png", &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino) << name << ": the same file, not one renamed over";
            EXPECT_EQ(files_here(), std::vector<std::string>{"x.png"}) << name;

            // Opened as it is, never emptied first: a write that fails leaves it whole.
            write_bytes("x.png", old_bytes);
            {
                testing_support::Faults faults;
                faults.always(files::sys::Call::write, EIO);
                EXPECT_EQ(put(name), "Input/output error") << name;
            }
            EXPECT_EQ(read_file("x.png"), old_bytes) << name;
            close(20);
        }
    }
}

TEST_F(DescriptorLink, AFileWhoseNameIsGoneGetsTheBytesAndNoNewName)
{
    for (const std::string& name : names_of(21)) {
        write_bytes("del.png", old_bytes);
        const int fd = open("del.png", O_RDWR);
        ASSERT_EQ(dup2(fd, 21), 21);
        close(fd);
        ASSERT_EQ(unlink("del.png"), 0);

        EXPECT_EQ(put(name), "done") << name;
        EXPECT_EQ(files_here(), std::vector<std::string>{}) << name << ": no 'del.png (deleted)'";
        std::string got(200, '\0');
        const ssize_t length = pread(21, got.data(), got.size(), 0);
        ASSERT_GE(length, 0);
        got.resize(static_cast<std::size_t>(length));
        EXPECT_EQ(got, new_bytes) << name;
        close(21);
    }
}

// The calls in their order, none left out: the bytes, the cut to their
// length, the sync; and each failing in turn is told at its stage, the
// file then as it was or, once its bytes were being written over, holding
// them at its start.
TEST_F(DescriptorLink, ARegularFileIsWrittenByItsCallsInOrderAndEachFailureIsTold)
{
    write_bytes("x.png", old_bytes);
    const int fd = open("x.png", O_RDWR);
    ASSERT_EQ(dup2(fd, 24), 24);
    close(fd);
    std::vector<files::sys::Call> calls;
    {
        testing_support::Faults faults;
        ASSERT_EQ(put("/dev/fd/24"), "done");
        // The link, then whether it is a descriptor of ours (its folder,
        // ours), then the file.
        EXPECT_EQ(faults.describe(), "stat, stat, stat, open the file, stat, fcntl, write, ftruncate, fsync, close");
        calls = faults.calls();
    }
    const auto first_write = std::find(calls.begin(), calls.end(), files::sys::Call::write) - calls.begin();
    for (std::size_t index = 0; index < calls.size(); ++index) {
        write_bytes("x.png", old_bytes);
        const char* call = files::sys::call_name(calls[index]);
        Outcome o;
        {
            testing_support::Faults faults;
            faults.fail_at(static_cast<int>(index), EIO);
            o = files::replace_file("/dev/fd/24", {new_bytes.data(), new_bytes.size()}, picture_rules);
        }
        EXPECT_FALSE(o.ok) << call;
        EXPECT_EQ(o.stage, testing_support::is_write_step(calls[index]) ? files::Stage::writing
                                                                        : files::Stage::opening)
            << call;
        const std::string now = read_file("x.png");
        if (static_cast<std::ptrdiff_t>(index) <= first_write)
            EXPECT_EQ(now, old_bytes) << call << ": nothing written over yet";
        else
            EXPECT_EQ(now.substr(0, new_bytes.size()), new_bytes) << call;
        EXPECT_EQ(files_here(), std::vector<std::string>{"x.png"}) << call;
    }
    close(24);
}

// A pipe whose reader is gone opens all the same (the kernel refuses only a
// named FIFO so); the write then fails, a failure like any with SIGPIPE
// ignored as the program ignores it.
TEST_F(DescriptorLink, APipeTakesTheBytesAndOneWithoutReaderFailsAtOnce)
{
    struct sigaction ignore {}, old {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGPIPE, &ignore, &old), 0);
    for (const std::string& name : names_of(22)) {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        ASSERT_EQ(dup2(ends[1], 22), 22);
        close(ends[1]);

        ASSERT_EQ(put(name), "done") << name << ": else nothing to read, for ever";
        EXPECT_EQ(read_once(ends[0]), new_bytes) << name;

        close(ends[0]);
        EXPECT_EQ(put(name), "Broken pipe") << name;
        EXPECT_EQ(files_here(), std::vector<std::string>{}) << name;
        close(22);
    }
    sigaction(SIGPIPE, &old, nullptr);
}

// A socket opens by no name, not even through /proc: one of ours is
// written through its descriptor.
TEST_F(DescriptorLink, ASocketOfOursTakesTheBytes)
{
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    ASSERT_EQ(dup2(ends[1], 25), 25);
    close(ends[1]);
    for (const std::string& name : names_of(25)) {
        ASSERT_EQ(put(name), "done") << name << ": else nothing to read, for ever";
        EXPECT_EQ(read_once(ends[0]), new_bytes) << name;
    }
    EXPECT_EQ(fcntl(25, F_GETFD), 0) << "still open, as it was";
    close(25);
    close(ends[0]);
}

TEST_F(DescriptorLink, ANamedFifoWithoutReaderIsRefusedAtOnce)
{
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    const int reader = open("fifo", O_RDONLY | O_NONBLOCK);
    const int writer = open("fifo", O_WRONLY | O_NONBLOCK);
    ASSERT_EQ(dup2(writer, 23), 23);
    close(writer);
    close(reader);
    for (const std::string& name : names_of(23))
        EXPECT_EQ(put(name), "a FIFO with no reader") << name;
    close(23);
    EXPECT_EQ(files_here(), std::vector<std::string>{"fifo"});
}

}  // namespace
