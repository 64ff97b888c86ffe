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
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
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


    // A journal of an earlier session holding `keys`, killed (no end file)
    // unless `end` gives the line its session recorded.
    std::string earlier_journal(const std::string& name, const std::string& keys,
                                const std::string& end = "")
    {
        mkdir(dir_.path("state").c_str(), 0700);
        mkdir(folder().c_str(), 0700);
        const std::string path = folder() + "/" + name;
        std::ofstream(path, std::ios::binary) << keys;
        const timespec long_ago{std::time(nullptr) - 3600, 0};
        const timespec times[2] = {long_ago, long_ago};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        if (!end.empty())
            std::ofstream(path + ".end") << end;
        return path;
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

    // Waits until the file `name` of the scratch directory holds `want`.
    bool wait_for_file(const std::string& name, const std::string& want)
    {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        do {
            if (read_file(dir_.path(name)) == want)
                return true;
            std::this_thread::sleep_for(20ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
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

// A journal of millions of keys: the window says it is bringing them back,
// and a SIGTERM meanwhile ends the replay at once, the session ending from
// where the replay stood, its journal holding every key.
TEST_F(JournalWindowTest, ALongReplaySaysSoAndASignalEndsIt)
{
    std::string keys;
    while (keys.size() < (std::size_t{4} << 20))
        keys += "n1\rMilk\r\r\r\r\rd0\r";
    keys += "n2\rLast\r\r\r\r\r";
    mkdir(dir_.path("state").c_str(), 0700);
    mkdir(folder().c_str(), 0700);
    const std::string earlier = folder() + "/20250101-000000-1.keys";
    std::ofstream(earlier, std::ios::binary) << keys;

    open_window({"--resume", "--export", "table.tsv"}, "^catalogue.* - Bringing back ");
    std::string title;
    ASSERT_EQ(run_shell("xdotool getwindowname " + std::to_string(window_), title), 0);
    const std::string note = " - Bringing back " + std::to_string(keys.size()) + " keys...\n";
    EXPECT_EQ(title.substr(title.size() - std::min(title.size(), note.size())), note) << title;
    kill(pid_, SIGTERM);
    EXPECT_EQ(exit_status(), 0) << read_file(dir_.path("err"));
    EXPECT_EQ(read_file(dir_.path("err")), "");
    EXPECT_EQ(read_file(dir_.path("table.tsv")).find("Last"), std::string::npos)
        << "the replay ended before its last entry";
    ASSERT_NE(newest_journal(), earlier);
    EXPECT_EQ(read_file(newest_journal()), keys) << "nothing lost: the journal has them all";
}

// The X server killed in the middle of a session: status 3, and the ending
// work that needs no display done before the end: --export and --screenshot
// written from the program's own table and picture, the journal kept.
TEST_F(JournalWindowTest, ALostDisplayStillWritesTheExportAndTheScreenshot)
{
    const std::string typed = milk + "n2\rTea";
    open_window({"--export", "table.tsv", "--screenshot", "lost.png"});
    type(typed);
    ASSERT_TRUE(wait_for_journal(typed));
    server_->stop();
    EXPECT_EQ(exit_status(), 3);
    EXPECT_EQ(read_file(dir_.path("err")), "catalogue: the display closed\n");
    EXPECT_EQ(read_file(dir_.path("table.tsv")),
              "Num\tName\tGodn\tGarant\tProiz\tTemperature\n1\tMilk\t10d\t2w\tDairy\t+4\n");
    expect_same_screen(dir_.path("lost.png"), key_script_screenshot(typed));
    EXPECT_EQ(read_file(newest_journal()), typed);
}

// A window session that starts while the last session's entries were not
// saved offers them back; Ctrl+R does what --resume does, before any key.
TEST_F(JournalWindowTest, OffersTheLastSessionAndCtrlRBringsItBack)
{
    const std::string typed = milk + "sn2\rTea";
    const std::string killed = earlier_journal("20250101-100000-10.keys", typed);
    // A newer one whose session ended with an empty table: passed over.
    earlier_journal("20250101-110000-11.keys", "n3\rGone\r\r\r\r\rd0\rx", "entries 0 unsaved\n");
    write_data("today\n");
    const std::string offer = "catalogue - Last session: 1 entry not saved. Ctrl+R brings it back";
    open_window({"--record", "session.keys", "--screenshot", "back.png"}, "Ctrl\\+R brings it back$");
    EXPECT_EQ(title(), offer);
    ASSERT_EQ(run_shell("xdotool key ctrl+r"), 0);
    EXPECT_EQ(wait_for_title("catalogue (not saved)"), "catalogue (not saved)");
    ASSERT_TRUE(wait_for_journal(typed)) << "the new journal starts with the keys brought back";
    EXPECT_NE(newest_journal(), killed);
    type("\r\r\r\r\r");
    ASSERT_TRUE(wait_for_journal(typed + "\r\r\r\r\r"));
    kill_now(SIGTERM);
    EXPECT_EQ(read_file(dir_.path("session.keys")), typed + "\r\r\r\r\r");
    expect_same_screen(dir_.path("back.png"), key_script_screenshot(typed + "\r\r\r\r\r"));
    EXPECT_EQ(read_file(dir_.path("data.dat")), "today\n") << "the S brought back wrote nothing";
    EXPECT_EQ(read_file(killed), typed) << "the journal brought back stays as it was";
    EXPECT_EQ(read_file(dir_.path("err")), "");
}

// The offer goes with the first key: Ctrl+R after it is nothing, as it is
// where nothing is offered (a session that saved its entries).
TEST_F(JournalWindowTest, NoOfferAfterTheFirstKeyNorForASavedSession)
{
    earlier_journal("20250101-100000-10.keys", milk);
    open_window({}, "Ctrl\\+R brings it back$");
    type("q");
    EXPECT_EQ(wait_for_title("catalogue"), "catalogue");
    ASSERT_EQ(run_shell("xdotool key ctrl+r"), 0);
    type("x");
    ASSERT_EQ(exit_status(), 0) << read_file(dir_.path("err"));
    EXPECT_EQ(read_file(newest_journal()), "qx") << "Ctrl+R gave the program nothing";

    ASSERT_EQ(unlink(newest_journal().c_str()), 0);
    earlier_journal("20250101-120000-12.keys", milk + "sx", "entries 1 saved\n");
    open_window({});
    ASSERT_EQ(run_shell("xdotool key ctrl+r"), 0);
    type("x");
    ASSERT_EQ(exit_status(), 0) << read_file(dir_.path("err"));
    EXPECT_EQ(read_file(newest_journal()), "x") << "nothing was offered to bring back";
}

// After S the window's message says where data.dat went, HOME as ~; the
// screen shows nothing of it.
TEST_F(JournalWindowTest, ASaveSaysWhereTheFileWent)
{
    const std::string shop = dir_.path("shop");
    ASSERT_EQ(mkdir(shop.c_str(), 0700), 0);
    const char* home = std::getenv("HOME");
    const std::string saved_home = home ? home : "";
    setenv("HOME", dir_.path().c_str(), 1);
    pid_ = start_catalogue({"--screenshot", "saved.png"}, shop, "/dev/null", dir_.path("out"),
                           dir_.path("err"));
    home ? setenv("HOME", saved_home.c_str(), 1) : unsetenv("HOME");
    std::string out;
    ASSERT_EQ(run_shell("timeout 60 xdotool search --sync --onlyvisible --name '^catalogue$'", out), 0);
    window_ = std::stoul(out);
    ASSERT_EQ(run_shell("xdotool windowfocus --sync " + std::to_string(window_)), 0);
    type(milk + "s");
    EXPECT_EQ(wait_for_title("catalogue - Saved data.dat in ~/shop"), "catalogue - Saved data.dat in ~/shop");
    type("x");
    ASSERT_EQ(exit_status(), 0);
    EXPECT_EQ(read_file(shop + "/data.dat"), "1 Milk10d 2wDairy +4\r\n");
    expect_same_screen(shop + "/saved.png", key_script_screenshot(milk + "sx"));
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
    open_window({"--screenshot", "window.png", "--record", "typed.keys"}, "Cannot keep the journal", unset);
    const auto shown = std::chrono::steady_clock::now();
    const std::string note = "catalogue - Cannot keep the journal (" + reason + ")";
    EXPECT_EQ(title(), note);
    // It comes as the program starts, just before the first key: that key,
    // and the next, leave it standing for a few seconds (4).
    type("n1");
    ASSERT_TRUE(wait_for_file("typed.keys", "n1"));
    const std::string after_keys = title();
    if (std::chrono::steady_clock::now() - shown < 3s) {
        EXPECT_EQ(after_keys, note) << "the first key took the note away";
    } else {
        std::fprintf(stderr, "the first keys took 3 s or more: the note's stay not seen\n");
    }
    // Once it has been shown that long, the next key takes it away.
    std::this_thread::sleep_until(shown + 6s);
    type("\r");
    ASSERT_TRUE(wait_for_file("typed.keys", "n1\r"));
    EXPECT_EQ(title(), "catalogue");
    type(milk.substr(3) + "x");
    ASSERT_EQ(exit_status(), 0);
    EXPECT_EQ(read_file(dir_.path("err")), "") << "said in the window only";
    expect_same_screen(dir_.path("window.png"), key_script_screenshot(milk + "x"));
}

INSTANTIATE_TEST_SUITE_P(Ways, UnkeptJournalTest,
                         ::testing::Values(Unkept{"NoHome", true}, Unkept{"FolderUnderAFile", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
