// The journal of real window sessions on a private X server: a session killed
// or left with X comes back with --resume to the same screen and table, its
// replayed saves writing nothing; --no-journal; a journal that cannot be kept.
#include "frontends/wrappers/journal_folder.hpp"
#include "tests/frontends/sdl/window_session.hpp"
#include "tests/frontends/sdl/x_display.hpp"
#include "tests/support/png_read.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace testing_support;
using namespace std::chrono_literals;

constexpr auto patience = 60s;  // a wait, not a measurement

const std::string milk = "n1\rMilk\r10d\r2w\rDairy\r+4\r";

class JournalWindowTest : public WindowSession {
protected:
    void SetUp() override
    {
        if (const char* value = std::getenv("XDG_STATE_HOME"))
            saved_state_ = value;
        setenv("XDG_STATE_HOME", dir_.path("state").c_str(), 1);
        WindowSession::SetUp();
    }

    void TearDown() override
    {
        WindowSession::TearDown();
        saved_state_ ? setenv("XDG_STATE_HOME", saved_state_->c_str(), 1)
                     : unsetenv("XDG_STATE_HOME");
    }

    // Any window whose title begins with the program's name.
    void open_window(const std::vector<std::string>& args, const std::string& title = "^catalogue",
                     const std::vector<std::string>& unset = {})
    {
        WindowSession::open_window(args, title, unset);
    }

    // Types key codes as a person would: text, Enter for each CR.
    void type(const std::string& codes)
    {
        std::size_t at = 0;
        while (at < codes.size()) {
            const std::size_t cr = codes.find('\r', at);
            const std::string text = codes.substr(at, cr == std::string::npos ? cr : cr - at);
            if (!text.empty()) {
                ASSERT_EQ(run_shell("xdotool type --delay 20 '" + text + "'"), 0);
            }
            if (cr == std::string::npos)
                break;
            ASSERT_EQ(run_shell("xdotool key Return"), 0);
            at = cr + 1;
        }
    }

    void kill_now(int signal)
    {
        kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    std::string folder() const { return dir_.path("state/catalogue"); }

    std::string newest_journal() const
    {
        const std::vector<std::string> journals = frontends::list_journals(folder());
        return journals.empty() ? "" : journals.front();
    }

    // Waits until the newest journal holds `keys`: the window read them all.
    bool wait_for_journal(const std::string& keys)
    {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        do {
            const std::string path = newest_journal();
            if (!path.empty() && read_file(path) == keys)
                return true;
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    bool wait_for_data(const std::string& want)
    {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        do {
            if (read_file(dir_.path("data.dat")) == want)
                return true;
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    // The screen the same codes give through --keys, written to `name`; its
    // saves go to a directory of their own.
    std::string key_script_screenshot(const std::string& codes, const std::string& name = "keys.png")
    {
        const std::string path = dir_.path(name);
        mkdir(dir_.path("script").c_str(), 0700);
        const RunResult run = run_catalogue({"--keys", "-", "--screenshot", path}, codes, dir_.path("script"));
        EXPECT_EQ(run.status, 0) << run.err;
        return path;
    }

    static void expect_same_screen(const std::string& got_path, const std::string& want_path)
    {
        const PngImage got = read_png(got_path), want = read_png(want_path);
        EXPECT_EQ(got.palette, want.palette);
        EXPECT_TRUE(got.pixels == want.pixels) << got_path << " differs from " << want_path;
    }

    void write_data(const std::string& text) { std::ofstream(dir_.path("data.dat"), std::ios::binary) << text; }

    std::optional<std::string> saved_state_;
};

TEST_F(JournalWindowTest, KilledInTheMiddleOfAnEntryComesBackAsItWas)
{
    const std::string typed = milk + "sn2\rTea";
    open_window({});
    type(typed);
    ASSERT_TRUE(wait_for_journal(typed));
    const std::string killed = newest_journal();
    EXPECT_EQ(read_file(dir_.path("data.dat")), "1 Milk10d 2wDairy +4\r\n");
    kill_now(SIGKILL);
    write_data("today\n");

    // Brought back and ended at once: the screen the session had, and the
    // S among its keys wrote nothing.
    open_window({"--resume", "--screenshot", "resumed.png"});
    ASSERT_TRUE(wait_for_journal(typed)) << "the new journal starts with the keys brought back";
    EXPECT_NE(newest_journal(), killed);
    kill_now(SIGTERM);
    expect_same_screen(dir_.path("resumed.png"), key_script_screenshot(typed));
    EXPECT_EQ(read_file(dir_.path("data.dat")), "today\n");
    EXPECT_EQ(read_file(dir_.path("err")), "");

    // Brought back again (from the journal of the session just ended), the
    // entry is finished and saved: the table is the whole session's.
    open_window({"--resume", "--screenshot", "finished.png"});
    type("\r\r\r\r\rs");
    ASSERT_TRUE(wait_for_data("1 Milk10d 2wDairy +4\r\n2 Tea  \r\n"));
    type("x");
    EXPECT_EQ(exit_status(), 0) << read_file(dir_.path("err"));
    expect_same_screen(dir_.path("finished.png"), key_script_screenshot(typed + "\r\r\r\r\rsx"));
    EXPECT_EQ(read_file(newest_journal()), typed + "\r\r\r\r\rsx");
}

TEST_F(JournalWindowTest, LeftWithXComesBackIntoTheRecordingToo)
{
    const std::string typed = "n7\rJam\r\r\r\r\rq";
    open_window({});
    type(typed + "x");
    ASSERT_EQ(exit_status(), 0) << read_file(dir_.path("err"));
    const std::string left = newest_journal();
    EXPECT_EQ(read_file(left), typed + "x");
    // A later session left with an empty table is passed over.
    std::this_thread::sleep_for(20ms);
    open_window({});
    type("x");
    ASSERT_EQ(exit_status(), 0);
    ASSERT_EQ(read_file(newest_journal()), "x");

    open_window({"--resume", "--record", "session.keys", "--screenshot", "resumed.png"});
    ASSERT_TRUE(wait_for_journal(typed)) << "all but the X that ended it";
    kill_now(SIGTERM);
    EXPECT_EQ(read_file(dir_.path("session.keys")), typed);
    expect_same_screen(dir_.path("resumed.png"), key_script_screenshot(typed));
    EXPECT_EQ(read_file(left), typed + "x") << "the journal brought back stays as it was";
}

TEST_F(JournalWindowTest, NoJournalKeepsNone)
{
    open_window({"--no-journal"});
    type("n1\r\r\r\r\r\rx");
    ASSERT_EQ(exit_status(), 0) << read_file(dir_.path("err"));
    struct stat info;
    EXPECT_NE(stat(dir_.path("state").c_str(), &info), 0) << "nothing made for a journal";
}

struct Unkept {
    const char* name;
    bool homeless;  // no HOME and no XDG_STATE_HOME; else XDG_STATE_HOME under a regular file
};

void PrintTo(const Unkept& u, std::ostream* os) { *os << u.name; }

class UnkeptJournalTest : public JournalWindowTest, public ::testing::WithParamInterface<Unkept> {};

TEST_P(UnkeptJournalTest, IsSaidOnceInTheWindowAndTheSessionGoesOn)
{
    std::ofstream(dir_.path("plain")) << "";
    std::vector<std::string> unset;
    std::string reason = "HOME is not set";
    if (GetParam().homeless) {
        unset = {"HOME", "XDG_STATE_HOME"};
    } else {
        setenv("XDG_STATE_HOME", dir_.path("plain").c_str(), 1);
        reason = dir_.path("plain") + "/catalogue: Not a directory";
    }
    open_window({"--screenshot", "window.png"}, "Cannot keep the journal", unset);
    std::string title;
    ASSERT_EQ(run_shell("xdotool getwindowname " + std::to_string(window_), title), 0);
    EXPECT_EQ(title, "catalogue - Cannot keep the journal (" + reason + ")\n");
    type(milk + "x");
    ASSERT_EQ(exit_status(), 0);
    EXPECT_EQ(read_file(dir_.path("err")), "") << "said in the window only";
    expect_same_screen(dir_.path("window.png"), key_script_screenshot(milk + "x"));
}

INSTANTIATE_TEST_SUITE_P(Ways, UnkeptJournalTest,
                         ::testing::Values(Unkept{"NoHome", true}, Unkept{"FolderUnderAFile", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
