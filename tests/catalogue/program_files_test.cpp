// The executable and the files it is told of, where the system is not kind:
// a screenshot into pipes and descriptors, a FIFO whose reader leaves,
// standard descriptors closed at start, and the --record file (opened before
// any window, emptied only once the session starts, never the key file, the
// link rule of data.dat, a FIFO without reader).
#include "tests/support/file_checks.hpp"
#include "tests/support/png_read.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::RunResult;
using testing_support::write_bytes;

const std::string try_help = "Try 'catalogue --help' for more information.\n";
// Without them the program has no display to open a window on.
const std::vector<std::string> no_display = {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR",
                                             "SDL_VIDEODRIVER"};

class ProgramFiles : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return dir_.path(name); }

    // Starts the program with standard input from `in` (a name in the
    // directory); see start_catalogue.
    pid_t start(const std::vector<std::string>& args, const std::string& in,
                const std::vector<std::string>& unset = {}, const std::vector<int>& closed = {}) const
    {
        return testing_support::start_catalogue(args, dir_.path(), path(in), path("out"), path("err"),
                                                unset, closed);
    }
    // Waits for `child` to end, ten seconds at most (then it is killed: a
    // program that waits for ever fails the test, not the run); status -1
    // when a signal ended it.
    RunResult finish(pid_t child) const
    {
        int wstatus = 0;
        for (int waited = 0; waitpid(child, &wstatus, WNOHANG) == 0; ++waited) {
            if (waited == 1000) {
                kill(child, SIGKILL);
                waitpid(child, &wstatus, 0);
                ADD_FAILURE() << "the program did not end: killed";
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, read_file(path("out")),
                read_file(path("err"))};
    }
    RunResult run(const std::vector<std::string>& args, const std::string& input,
                  const std::vector<std::string>& unset = {}, const std::vector<int>& closed = {}) const
    {
        write_bytes(path("in"), input);
        return finish(start(args, "in", unset, closed));
    }
    // Runs a shell command line in the directory, `$catalogue` the program.
    int shell(const std::string& line) const
    {
        const std::string command = "cd '" + dir_.path() + "' && catalogue='" + CATALOGUE_EXECUTABLE +
                                    "' && " + line;
        return std::system(command.c_str());
    }

    const testing_support::ScratchDir dir_;
};

// Each is written as the program's screen; compared with a plain screenshot.
TEST_F(ProgramFiles, AScreenshotGoesThroughStandardDescriptorsIntoPipes)
{
    const std::string session = "n1\rMilk\r10d\r2w\rDairy\r+4\rx";
    write_bytes(path("keys"), session);
    ASSERT_EQ(run({"--keys", "keys", "--screenshot", "plain.png"}, "").status, 0);
    const auto plain = testing_support::read_png(path("plain.png"));
    // The program's status goes to "status", what it says to "err".
    const char* const lines[] = {
        "{ $catalogue --keys keys --screenshot /dev/stdout; echo $? > status; } 2> err | cat > piped.png",
        "{ $catalogue --keys keys --screenshot /dev/stderr 2>&1 >/dev/null; echo $? > status; } | cat > piped.png",
        "{ $catalogue --keys keys --screenshot /dev/fd/3 3>&1 >/dev/null; echo $? > status; } 2> err | cat > piped.png",
        "{ $catalogue --keys keys --screenshot /proc/self/fd/1 > piped.png; echo $? > status; } 2> err",
    };
    write_bytes(path("err"), "");
    std::vector<std::string> expected = testing_support::names(dir_.path());
    expected.insert(expected.end(), {"piped.png", "status"});
    std::sort(expected.begin(), expected.end());
    for (const char* line : lines) {
        fs::remove(path("piped.png"));
        ASSERT_EQ(shell(line), 0) << line;
        EXPECT_EQ(read_file(path("status")), "0\n") << line << ": " << read_file(path("err"));
        EXPECT_EQ(testing_support::read_png(path("piped.png")).pixels, plain.pixels) << line;
        EXPECT_EQ(testing_support::names(dir_.path()), expected) << line << ": no other file made";
    }
}

// The reader goes while the program waits to write (the pipe is full): the
// write fails with its reason, the program is not killed by SIGPIPE.
TEST_F(ProgramFiles, AScreenshotIntoAFifoWhoseReaderLeavesIsAFailedWrite)
{
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    // Close-on-exec: the program must not be a reader itself.
    const int reader = open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int writer = open(path("fifo").c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_GE(writer, 0);
    const char byte = 0;
    while (write(writer, &byte, 1) == 1) {
    }
    close(writer);
    struct stat fifo;
    ASSERT_EQ(stat(path("fifo").c_str(), &fifo), 0);

    write_bytes(path("in"), "x");
    const pid_t child = start({"--keys", "-", "--screenshot", "fifo"}, "in");
    // Once the program holds the FIFO open for writing (the reader, closed
    // on exec, is in the child until then), its reader leaves.
    const std::string process = "/proc/" + std::to_string(child);
    const auto writes_the_fifo = [&](const fs::path& fd) {
        struct stat open_file;
        if (stat(fd.c_str(), &open_file) != 0 || open_file.st_ino != fifo.st_ino ||
            open_file.st_dev != fifo.st_dev)
            return false;
        const std::string info = read_file(process + "/fdinfo/" + fd.filename().string());
        const std::size_t flags = info.find("flags:");
        return flags != std::string::npos &&
               (std::stoul(info.substr(flags + 6), nullptr, 8) & O_ACCMODE) == O_WRONLY;
    };
    bool holds = false;
    for (int tries = 0; !holds && tries < 1000; ++tries) {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(process + "/fd", ignored))
            holds = holds || writes_the_fifo(entry.path());
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(holds) << "the program never opened the FIFO";
    close(reader);

    const RunResult result = finish(child);
    EXPECT_EQ(result.status, 1) << "-1: killed by a signal";
    EXPECT_EQ(result.err, "catalogue: cannot write fifo: Broken pipe\n");
}

// A standard descriptor closed at start is not taken by the recording: what
// is meant for it goes nowhere, and the recording holds the keys alone.
TEST_F(ProgramFiles, AClosedStandardDescriptorIsNotTakenByTheRecording)
{
    fs::create_directory(path("data.dat"));  // so that S fails and says so
    RunResult result = run({"--keys", "-", "--record", "rec"}, "sx", {}, {STDERR_FILENO});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(read_file(path("rec")), "sx") << "no message among the keys";

    write_bytes(path("rec"), "an older session");
    result = run({"--record", "rec"}, "", no_display, {STDOUT_FILENO});
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(read_file(path("rec")), "an older session") << "no text of the no-window case in it";

    result = run({"--keys", "-", "--record", "rec"}, "sx", {}, {STDIN_FILENO});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "") << "no keys: standard input is empty";
    EXPECT_EQ(read_file(path("rec")), "");

    // What is written to standard output itself still finds it closed.
    result = run({"--version"}, "", {}, {STDOUT_FILENO});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "catalogue: cannot write standard output: Bad file descriptor\n");
}

// The file is opened before any window and emptied only once the session
// starts: a run that does not start leaves it as it was, or removes it when
// it made it.
TEST_F(ProgramFiles, ARecordingOfARunThatDoesNotStartKeepsOrRemovesItsFile)
{
    write_bytes(path("kept"), "an older session");
    RunResult result = run({"--record", "kept"}, "", no_display);
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(read_file(path("kept")), "an older session");

    result = run({"--record", "new"}, "", no_display);
    EXPECT_EQ(result.status, 255);
    EXPECT_FALSE(fs::exists(path("new"))) << "made for a run that did not start";

    // A session that starts empties it.
    result = run({"--keys", "-", "--record", "kept"}, "x");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(path("kept")), "x");
}

// Recording into the key file would empty it before it is read.
TEST_F(ProgramFiles, TheKeyFileIsNeverTheRecording)
{
    const std::string keys = "n1\rMilk\r10d\r2w\rDairy\r+4\rsx";
    write_bytes(path("keys"), keys);
    fs::create_symlink("keys", path("link"));
    struct Case {
        std::vector<std::string> args;
        const char* in;
        const char* record;
    };
    const Case cases[] = {
        {{"--keys", "keys", "--record", "keys"}, "in", "keys"},
        {{"--record", "link", "--keys", "keys"}, "in", "link"},
        {{"--keys", "-", "--record", "./keys"}, "keys", "./keys"},
    };
    write_bytes(path("in"), "");
    for (const Case& c : cases) {
        const RunResult result = finish(start(c.args, c.in));
        EXPECT_EQ(result.status, 2) << c.record;
        EXPECT_EQ(result.err, "catalogue: --record " + std::string(c.record) +
                               " is the file the keys are read from\n" + try_help);
        EXPECT_EQ(read_file(path("keys")), keys) << c.record;
        EXPECT_FALSE(fs::exists(path("data.dat"))) << c.record << ": the session never ran";
    }
}

// The kernel's protected_symlinks rule, whatever the system's setting, as
// for data.dat: another user's link in a sticky world-writable directory is
// not followed.
TEST_F(ProgramFiles, ARecordingFollowsNoLinkAnotherUserPlantedInAStickyDirectory)
{
    if (!testing_support::is_root())
        GTEST_SKIP() << "needs two users: run as root";
    write_bytes(path("secret"), "root only\n");
    fs::create_directory(path("shared"));
    ASSERT_EQ(chmod(path("shared").c_str(), 01777), 0);
    fs::create_symlink("../secret", path("shared/rec"));
    ASSERT_EQ(lchown(path("shared/rec").c_str(), testing_support::other_uid, testing_support::other_gid), 0);

    RunResult result = run({"--keys", "-", "--record", "shared/rec"}, "x");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "catalogue: cannot write shared/rec: a link another user made\n" + try_help);
    EXPECT_EQ(read_file(path("secret")), "root only\n");

    // Our own link there is followed.
    ASSERT_EQ(lchown(path("shared/rec").c_str(), 0, 0), 0);
    result = run({"--keys", "-", "--record", "shared/rec"}, "x");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file(path("secret")), "x");
}

// As a screenshot does, a recording goes through a descriptor into its
// pipe, or into its file from the start.
TEST_F(ProgramFiles, ARecordingGoesThroughADescriptor)
{
    write_bytes(path("keys"), "n1\rMilk\r\r\r\r\rx");
    ASSERT_EQ(shell("{ $catalogue --keys keys --record /dev/stdout; echo $? > status; } 2> err | cat > rec"), 0);
    EXPECT_EQ(read_file(path("status")), "0\n") << read_file(path("err"));
    EXPECT_EQ(read_file(path("rec")), read_file(path("keys")));

    write_bytes(path("rec"), "an older and longer session");
    ASSERT_EQ(shell("$catalogue --keys keys --record /dev/fd/3 3<> rec; echo $? > status"), 0);
    EXPECT_EQ(read_file(path("status")), "0\n");
    EXPECT_EQ(read_file(path("rec")), read_file(path("keys")));
}

// A name --export or --record cannot be written to is bad usage before any
// window opens (none can here: a later check would end in status 255): a
// folder not there or not to be written (the user's file in it too), a FIFO
// nobody reads, a directory. Run as a plain user, whom folders bind.
TEST_F(ProgramFiles, ANameThatCannotBeWrittenIsRefusedBeforeAnyWindow)
{
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);  // the plain user may look in
    fs::create_directory(path("ro"));
    write_bytes(path("ro/there"), "an older file\n");
    ASSERT_EQ(chmod(path("ro/there").c_str(), 0666), 0);
    ASSERT_EQ(chmod(path("ro").c_str(), 0555), 0);
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0666), 0);
    ASSERT_EQ(chmod(path("fifo").c_str(), 0666), 0);
    fs::create_directory(path("folder"));
    struct Case {
        const char* option;
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"--export", "no/such/dir.tsv", "No such file or directory"},
        {"--record", "no/such/dir.keys", "No such file or directory"},
        {"--export", "ro/new.tsv", "Permission denied"},
        {"--record", "ro/new.keys", "Permission denied"},
        {"--export", "ro/there", "Permission denied"},
        {"--record", "ro/there", "Permission denied"},
        {"--export", "fifo", "a FIFO with no reader"},
        {"--record", "fifo", "a FIFO with no reader"},
        {"--export", "folder", "Is a directory"},
    };
    const std::string plain_user = testing_support::is_root() ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const std::string no_window = "env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u SDL_VIDEODRIVER ";
    for (const Case& c : cases) {
        const std::string line = no_window + plain_user + "$catalogue " + c.option + " " + c.name +
                                 " < /dev/null > out 2> err; echo $? > status";
        ASSERT_EQ(shell(line), 0) << line;
        EXPECT_EQ(read_file(path("status")), "2\n") << c.option << " " << c.name;
        EXPECT_EQ(read_file(path("err")), "catalogue: cannot write " + std::string(c.name) + ": " + c.reason +
                                              "\n" + try_help);
        EXPECT_EQ(read_file(path("ro/there")), "an older file\n") << c.name;
        EXPECT_EQ(testing_support::names(path("ro")), std::vector<std::string>{"there"}) << c.name;
    }
    ASSERT_EQ(chmod(path("ro").c_str(), 0755), 0);
}

// --export naming a file of the session's own (the key file, the recording,
// the screenshot), by any name, is bad usage before anything runs: it would
// be written over at the end. Devices are no one file.
TEST_F(ProgramFiles, TheExportIsNoneOfTheSessionsOwnFiles)
{
    const std::string keys = "n1\rMilk\r10d\r2w\rDairy\r+4\rsx";
    write_bytes(path("keys"), keys);
    fs::create_hard_link(path("keys"), path("keys-too"));
    fs::create_symlink("rec", path("link-to-rec"));
    struct Case {
        std::vector<std::string> args;
        const char* in;
        const char* what;
    };
    const Case cases[] = {
        {{"--keys", "keys", "--export", "keys"}, "in", "keys is the file the keys are read from"},
        {{"--keys", "-", "--export", "./keys"}, "keys", "./keys is the file the keys are read from"},
        {{"--export", "keys-too", "--keys", "keys"}, "in", "keys-too is the file the keys are read from"},
        {{"--keys", "keys", "--record", "rec", "--export", "rec"}, "in", "rec is the --record file"},
        {{"--keys", "keys", "--record", "rec", "--export", "link-to-rec"}, "in", "link-to-rec is the --record file"},
        {{"--keys", "keys", "--screenshot", "shot.png", "--export", "./shot.png"}, "in",
         "./shot.png is the --screenshot file"},
    };
    write_bytes(path("in"), "");
    for (const Case& c : cases) {
        const RunResult result = finish(start(c.args, c.in));
        EXPECT_EQ(result.status, 2) << c.what;
        EXPECT_EQ(result.err, "catalogue: --export " + std::string(c.what) + "\n" + try_help);
        EXPECT_EQ(read_file(path("keys")), keys) << c.what;
        EXPECT_FALSE(fs::exists(path("rec")) || fs::exists(path("shot.png"))) << c.what;
        EXPECT_FALSE(fs::exists(path("data.dat"))) << c.what << ": the session never ran";
    }
    const RunResult result =
        run({"--keys", "keys", "--export", "/dev/null", "--record", "/dev/null", "--screenshot", "/dev/null"}, "");
    EXPECT_EQ(result.status, 0) << result.err;
}

// A log the shell opened for appending (`>> log`) behind a descriptor link
// gets the file added at its end: what it held stays.
TEST_F(ProgramFiles, WhatADescriptorOpenedForAppendingLeadsToIsAppendedTo)
{
    const std::string keys = "n1\rMilk\r10d\r2w\rDairy\r+4\rx";
    write_bytes(path("keys"), keys);
    ASSERT_EQ(run({"--keys", "keys", "--screenshot", "plain.png", "--export", "plain.tsv"}, "").status, 0);
    struct Case {
        const char* line;
        std::string added;
    };
    const Case cases[] = {
        {"$catalogue --keys keys --export /dev/stdout >> log", read_file(path("plain.tsv"))},
        {"$catalogue --keys keys --screenshot /dev/stdout >> log", read_file(path("plain.png"))},
        {"$catalogue --keys keys --record /dev/stdout >> log", keys},
        {"$catalogue --keys keys --export /dev/fd/3 3>> log", read_file(path("plain.tsv"))},
        {"$catalogue --keys keys --record /dev/fd/3 3>> log", keys},
    };
    const std::string earlier = "an earlier run's lines, longer than what is added: " + std::string(5000, '.') + "\n";
    for (const Case& c : cases) {
        write_bytes(path("log"), earlier);
        ASSERT_EQ(shell(std::string(c.line) + " 2> err; echo $? > status"), 0) << c.line;
        EXPECT_EQ(read_file(path("status")), "0\n") << c.line << ": " << read_file(path("err"));
        EXPECT_TRUE(read_file(path("log")) == earlier + c.added) << c.line;
    }
}

// A FIFO nobody reads is bad usage at once, never waited on; one that is
// read gets the keys.
TEST_F(ProgramFiles, ARecordingIntoAFifoNeedsItsReader)
{
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    RunResult result = run({"--keys", "-", "--record", "fifo"}, "x");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "catalogue: cannot write fifo: a FIFO with no reader\n" + try_help);

    const int reader = open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    result = run({"--keys", "-", "--record", "fifo"}, "abx");
    EXPECT_EQ(result.status, 0) << result.err;
    std::string got(16, '\0');
    const ssize_t length = read(reader, got.data(), got.size());
    close(reader);
    ASSERT_GE(length, 0);
    got.resize(static_cast<std::size_t>(length));
    EXPECT_EQ(got, "abx");
}

}  // namespace
