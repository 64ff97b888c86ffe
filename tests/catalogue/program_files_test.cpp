// The executable and the files it is told of, where the system is not kind:
// a screenshot into pipes and descriptors, a FIFO whose reader leaves.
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
    // Once the program holds the FIFO open, its reader leaves.
    const std::string fds = "/proc/" + std::to_string(child) + "/fd";
    bool holds = false;
    for (int tries = 0; !holds && tries < 1000; ++tries) {
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(fds, ignored)) {
            struct stat open_file;
            holds = holds || (stat(entry.path().c_str(), &open_file) == 0 &&
                              open_file.st_ino == fifo.st_ino && open_file.st_dev == fifo.st_dev);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(holds) << "the program never opened the FIFO";
    close(reader);

    const RunResult result = finish(child);
    EXPECT_EQ(result.status, 1) << "-1: killed by a signal";
    EXPECT_EQ(result.err, "catalogue: cannot write fifo: Broken pipe\n");
}

}  // namespace
