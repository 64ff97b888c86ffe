// Bringing a session back: what a dry run of its keys finds (without side
// effects), which journal --resume takes and which of its keys, and the
// command line around it.
#include "catalogue/resume.hpp"
#include "frontends/wrappers/journal_folder.hpp"
#include "record/record.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using testing_support::read_file;
using testing_support::run_catalogue;
using testing_support::ScratchDir;

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

const std::string milk = "n1\rMilk\r10d\r2w\rDairy\r+4\r";

TEST(DryRun, TellsTheEntriesAndTheKeyThatEndedTheSession)
{
    const ScratchDir here(ScratchDir::Enter::yes);
    struct Case {
        const char* name;
        std::string keys;
        int entries;
        std::size_t read;
        bool ended_by_x;
    };
    const Case cases[] = {
        {"no keys", "", 0, 0, false},
        {"an entry, the keys ran out", milk, 1, milk.size(), false},
        {"an entry, then X", milk + "x", 1, milk.size() + 1, true},
        {"keys after the X are never read", milk + "Xn2\r", 1, milk.size() + 1, true},
        {"an X typed into a field is no command", "nx\r\r\r\r\r\r", 1, 8, false},
        {"the extended key Alt+X (0, 45) is no X", std::string("\0-", 2), 0, 2, false},
        {"killed in the middle of the first entry", "n1\rMi", 0, 5, false},
        {"saved, deleted, saved", milk + "sd0\rs", 0, milk.size() + 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<catalogue::ReplayOutcome> got = catalogue::dry_run(bytes(c.keys));
        ASSERT_TRUE(got);
        EXPECT_EQ(got->entries, c.entries);
        EXPECT_EQ(got->keys_read, c.read);
        EXPECT_EQ(got->ended_by_x, c.ended_by_x);
    }
    // No side effect here: no save written, the table of this process as it was.
    EXPECT_NE(access("data.dat", F_OK), 0);
    EXPECT_EQ(number, 0);
}

class ResumeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* value = std::getenv("XDG_STATE_HOME"))
            saved_state_ = value;
        setenv("XDG_STATE_HOME", dir_.path("state").c_str(), 1);
        ASSERT_EQ(mkdir(dir_.path("state").c_str(), 0700), 0);
        ASSERT_EQ(mkdir(folder().c_str(), 0700), 0);
    }
    void TearDown() override
    {
        saved_state_ ? setenv("XDG_STATE_HOME", saved_state_->c_str(), 1)
                     : unsetenv("XDG_STATE_HOME");
    }

    std::string folder() const { return dir_.path("state/catalogue"); }

    // A journal holding `keys`, last written `age` minutes ago.
    std::string journal(const std::string& name, const std::string& keys, int age)
    {
        const std::string path = folder() + "/" + name;
        std::ofstream(path, std::ios::binary) << keys;
        const timespec when{std::time(nullptr) - 60 * age, 0};
        const timespec times[2] = {when, when};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        return path;
    }

    const ScratchDir dir_;
    std::optional<std::string> saved_state_;
};

TEST_F(ResumeTest, TakesTheNewestWithEntriesNotHeldUpToItsEndingKey)
{
    journal("20250101-100000-10.keys", "n9\rOldest\r\r\r\r\r", 50);
    journal("20250101-110000-11.keys", milk + "sx", 40);  // this one
    journal("20250101-120000-12.keys", "x", 30);           // left with an empty table
    journal("20250101-130000-13.keys", milk + "d0\r", 20);  // emptied again
    const std::string running = journal("20250101-140000-14.keys", "n5\rRunning\r\r\r\r\r", 10);
    journal("notes.keys", "n3\rNot a journal\r\r\r\r\r", 0);
    const int held = open(running.c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    std::vector<std::uint8_t> keys;
    std::string problem;
    ASSERT_TRUE(catalogue::keys_to_resume(std::nullopt, keys, problem)) << problem;
    EXPECT_EQ(text(keys), milk + "s");
    close(held);

    // Once that session ended, its journal is the newest to bring back.
    ASSERT_TRUE(catalogue::keys_to_resume(std::nullopt, keys, problem)) << problem;
    EXPECT_EQ(text(keys), "n5\rRunning\r\r\r\r\r");
}

TEST_F(ResumeTest, NothingToBringBack)
{
    journal("20250101-120000-12.keys", "x", 30);
    journal("20250101-130000-13.keys", "n1\rMi", 20);  // the first entry unfinished
    std::vector<std::uint8_t> keys;
    std::string problem;
    EXPECT_FALSE(catalogue::keys_to_resume(std::nullopt, keys, problem));
    EXPECT_EQ(problem, "no earlier session with entries to bring back in " + folder());
}

TEST_F(ResumeTest, AFileNamedIsTakenAsItIs)
{
    std::vector<std::uint8_t> keys;
    std::string problem;
    const std::string path = journal("anything", "n1\rMi\bx", 0);
    ASSERT_TRUE(catalogue::keys_to_resume(path, keys, problem)) << problem;
    EXPECT_EQ(text(keys), "n1\rMi\bx") << "an x inside a field is typed text";
    journal("anything", "qx", 0);
    ASSERT_TRUE(catalogue::keys_to_resume(path, keys, problem)) << problem;
    EXPECT_EQ(text(keys), "q") << "an empty table is brought back when asked for by name";

    EXPECT_FALSE(catalogue::keys_to_resume(dir_.path("missing"), keys, problem));
    EXPECT_EQ(problem, "cannot read " + dir_.path("missing") + ": No such file or directory");
    EXPECT_FALSE(catalogue::keys_to_resume(dir_.path(""), keys, problem));
    EXPECT_EQ(problem, "cannot read " + dir_.path("") + ": Is a directory");
}

// The executable: bad usage before any window (no display here, so a window
// tried would be status 255), and key scripts keep no journal.
TEST_F(ResumeTest, CommandLine)
{
    const std::string try_help = "Try 'catalogue --help' for more information.\n";
    const std::vector<std::string> no_display = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--resume"},
         "catalogue: no earlier session with entries to bring back in " + folder() + "\n" + try_help},
        {{"--resume=" + dir_.path("missing")},
         "catalogue: cannot read " + dir_.path("missing") + ": No such file or directory\n" + try_help},
        {{"--resume", "--keys", "-"},
         "catalogue: --resume brings back a window session: it does not go with --keys\n" + try_help},
        {{"--keys", "-", "--resume=" + dir_.path("missing")},
         "catalogue: --resume brings back a window session: it does not go with --keys\n" + try_help},
        {{"--resume", dir_.path("missing")},
         "catalogue: unexpected argument '" + dir_.path("missing") + "'\n" + try_help},
    };
    for (const Case& c : cases) {
        const testing_support::RunResult run = run_catalogue(c.args, "", dir_.path(), no_display);
        EXPECT_EQ(run.status, 2) << c.args[0];
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }

    // Nothing brought back: a --record file is not emptied for it.
    std::ofstream(dir_.path("rec.keys")) << "an older session";
    const testing_support::RunResult recorded =
        run_catalogue({"--resume", "--record", "rec.keys"}, "", dir_.path(), no_display);
    EXPECT_EQ(recorded.status, 2);
    EXPECT_EQ(read_file(dir_.path("rec.keys")), "an older session");

    // With no HOME and no XDG_STATE_HOME there is nothing to look in.
    std::vector<std::string> no_home = no_display;
    no_home.insert(no_home.end(), {"HOME", "XDG_STATE_HOME"});
    const testing_support::RunResult homeless = run_catalogue({"--resume"}, "", dir_.path(), no_home);
    EXPECT_EQ(homeless.status, 2);
    EXPECT_EQ(homeless.err, "catalogue: no earlier session to bring back (HOME is not set)\n" + try_help);

    // Key scripts keep no journal, nor prune any.
    const std::string old = journal("20200101-000000-1.keys", "x", 0);
    for (int i = 0; i < 12; ++i)
        journal("2025010" + std::to_string(i % 9 + 1) + "-000000-" + std::to_string(i + 2) + ".keys", "x", 0);
    const testing_support::RunResult script = run_catalogue({"--keys", "-"}, milk + "x", dir_.path());
    EXPECT_EQ(script.status, 0) << script.err;
    EXPECT_EQ(frontends::list_journals(folder()).size(), 13u);
}

}  // namespace
