// Bringing a session back: what a dry run of its keys finds (without side
// effects), which journal --resume takes and which of its keys, and the
// command line around it.
#include "catalogue/commands.hpp"
#include "catalogue/last_session_offer.hpp"
#include "catalogue/resume.hpp"
#include "frontends/wrappers/replay.hpp"
#include "frontends/wrappers/journal_folder.hpp"
#include "graphics/graphics.hpp"
#include "graphics/test_hook.hpp"
#include "record/record.hpp"
#include "seam/frontend.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using testing_support::read_file;
using testing_support::run_catalogue;
using testing_support::ScratchDir;

// Keys are byte vectors in the interface and strings in the tests. Both conversions go by length,
// so a zero byte survives, and comparing as text makes a failure readable.
std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }
std::string text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

// One complete entry: n, then six fields each ended by Enter, 24 bytes in all. It ends where a
// command is expected, so a test can append x, s or d0 and have it taken as a command.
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
        const catalogue::ReplayOutcome got = catalogue::dry_run(bytes(c.keys));
        EXPECT_EQ(got.entries, c.entries);
        EXPECT_EQ(got.keys_read, c.read);
        EXPECT_EQ(got.ended_by_x, c.ended_by_x);
    }
    // No side effect here: no save written, the table of this process as it was.
    EXPECT_NE(access("data.dat", F_OK), 0);
    EXPECT_EQ(number, 0);
}

// The dry run runs in this process: it leaves the picture, the drawing
// state, the closegraph hook and the attached front end as they were, the
// table at its start, and says nothing on standard error.
TEST(DryRun, LeavesNoTraceAndSaysNothing)
{
    const ScratchDir here(ScratchDir::Enter::yes);
    class Waiting final : public gfx::Frontend {
    public:
        std::optional<std::uint8_t> wait_key(const gfx::Surface&) override { return std::nullopt; }
        void show_message(std::string_view text, std::string_view) override { told += text; }
        std::string told;
    } window;
    int hook_calls = 0;
    gfx::on_closegraph([&](const gfx::Surface&) { ++hook_calls; });
    gfx::attach_frontend(&window);
    initgraph(nullptr, nullptr, nullptr);
    setbkcolor(1);
    setviewport(10, 20, 300, 200, 1);
    setcolor(14);
    setlinestyle(0, 0, 3);
    line(0, 0, 50, 50);
    outtextxy(5, 5, "before");
    const gfx::Surface picture = gfx::screen();
    const gfx::DrawingState drawing = gfx::drawing_state();

    // A full table says "The table is full." at the 36th N; X, then more keys.
    std::string keys;
    for (int i = 0; i < 36; ++i)
        keys += "n" + std::to_string(i % 10) + "\rName\r\r\r\r\r";
    testing::internal::CaptureStderr();
    const catalogue::ReplayOutcome got = catalogue::dry_run(bytes(keys + "sx"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(got.entries, 35);
    EXPECT_TRUE(got.ended_by_x);

    EXPECT_EQ(gfx::attached_frontend(), &window);
    EXPECT_EQ(window.told, "") << "no message of the dry run reaches the front end attached";
    EXPECT_EQ(number, 0);
    EXPECT_NE(access("data.dat", F_OK), 0);
    EXPECT_TRUE(std::equal(picture.pixels().begin(), picture.pixels().end(),
                           gfx::screen().pixels().begin()));
    EXPECT_EQ(gfx::screen().palette(), picture.palette());
    EXPECT_GT(gfx::screen().version(), picture.version()) << "a front end presents it again";
    const gfx::DrawingState& now = gfx::drawing_state();
    EXPECT_TRUE(now.open);
    EXPECT_EQ(now.viewport, drawing.viewport);
    EXPECT_EQ(now.clip, drawing.clip);
    EXPECT_EQ(now.colour, drawing.colour);
    EXPECT_EQ(now.thickness, drawing.thickness);
    EXPECT_EQ(now.x, drawing.x);
    EXPECT_EQ(now.y, drawing.y);
    EXPECT_EQ(hook_calls, 0) << "the dry run's closegraph is not this session's";
    closegraph();
    EXPECT_EQ(hook_calls, 1) << "this session's hook is back";
    gfx::on_closegraph(nullptr);
    gfx::attach_frontend(nullptr);
}

// Points XDG_STATE_HOME at a scratch directory, so the tests neither see nor touch the journals of
// whoever runs them. Programs started by a test inherit the variable and look in the same folder.
class ResumeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied into a string before setenv, which may invalidate the pointer getenv gave. The
        // optional keeps "not set" apart from "set but empty", so TearDown can restore either.
        if (const char* value = std::getenv("XDG_STATE_HOME"))
            saved_state_ = value;
        setenv("XDG_STATE_HOME", dir_.path("state").c_str(), 1);
        // mkdir makes one level at a time, so the state directory has to come before the folder
        // inside it.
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
        // The temporary stream is closed at the end of this statement, so the keys are on file
        // before the time is set; a later write would put the time back to now. An existing file
        // of that name is replaced.
        std::ofstream(path, std::ios::binary) << keys;
        const timespec when{std::time(nullptr) - 60 * age, 0};
        // utimensat takes the access time first and the modification time second; both get the
        // same value.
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
    std::vector<std::string> unread;
    ASSERT_TRUE(catalogue::keys_to_resume(std::nullopt, keys, problem, unread)) << problem;
    EXPECT_EQ(text(keys), milk + "s");
    close(held);

    // Once that session ended, its journal is the newest to bring back.
    ASSERT_TRUE(catalogue::keys_to_resume(std::nullopt, keys, problem, unread)) << problem;
    EXPECT_EQ(text(keys), "n5\rRunning\r\r\r\r\r");
}

TEST_F(ResumeTest, NothingToBringBack)
{
    journal("20250101-120000-12.keys", "x", 30);
    journal("20250101-130000-13.keys", "n1\rMi", 20);  // the first entry unfinished
    std::vector<std::uint8_t> keys;
    std::string problem;
    std::vector<std::string> unread;
    EXPECT_FALSE(catalogue::keys_to_resume(std::nullopt, keys, problem, unread));
    EXPECT_EQ(problem, "no earlier session with entries to bring back in " + folder());
}

TEST_F(ResumeTest, APlantedJournalIsNeverBroughtBack)
{
    // A folder others can write to: nothing in it is read.
    journal("20250101-130000-13.keys", "n1\rOurs\r\r\r\r\r", 20);
    ASSERT_EQ(chmod(folder().c_str(), 0777), 0);
    std::vector<std::uint8_t> keys;
    std::string problem;
    std::vector<std::string> unread;
    EXPECT_FALSE(catalogue::keys_to_resume(std::nullopt, keys, problem, unread));
    EXPECT_EQ(problem, "no earlier session to bring back (" + folder() + " can be written by others)");
    ASSERT_EQ(chmod(folder().c_str(), 0700), 0);

    // Another user's journal in the user's own folder: passed over, said.
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    const std::string planted = journal("20250101-140000-14.keys", "n2\rPLANTED\r\r\r\r\r", 10);
    ASSERT_EQ(chown(planted.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(catalogue::keys_to_resume(std::nullopt, keys, problem, unread)) << problem;
    EXPECT_EQ(unread, std::vector<std::string>{"not read: " + planted + " belongs to another user"});
    EXPECT_EQ(text(keys), "n1\rOurs\r\r\r\r\r");
}

TEST_F(ResumeTest, AFileNamedIsTakenAsItIs)
{
    std::vector<std::uint8_t> keys;
    std::string problem;
    std::vector<std::string> unread;
    const std::string path = journal("anything", "n1\rMi\bx", 0);
    ASSERT_TRUE(catalogue::keys_to_resume(path, keys, problem, unread)) << problem;
    EXPECT_EQ(text(keys), "n1\rMi\bx") << "an x inside a field is typed text";
    journal("anything", "qx", 0);
    ASSERT_TRUE(catalogue::keys_to_resume(path, keys, problem, unread)) << problem;
    EXPECT_EQ(text(keys), "q") << "an empty table is brought back when asked for by name";

    EXPECT_FALSE(catalogue::keys_to_resume(dir_.path("missing"), keys, problem, unread));
    EXPECT_EQ(problem, "cannot read " + dir_.path("missing") + ": No such file or directory");
    EXPECT_FALSE(catalogue::keys_to_resume(dir_.path(""), keys, problem, unread));
    EXPECT_EQ(problem, "cannot read " + dir_.path("") + ": Is a directory");
}

// A session that ended recorded how beside its journal: it is taken or
// passed over by that, and only journals of sessions that never ended are
// replayed to know.
TEST_F(ResumeTest, EndedSessionsAreKnownByTheirEndFiles)
{
    const auto ended = [&](const std::string& journal_path, const std::string& line) {
        std::ofstream(journal_path + ".end") << line;
    };
    // Its end says the table was empty: passed over, whatever its keys give.
    ended(journal("20250101-150000-15.keys", "n7\rEmptied later?\r\r\r\r\r", 10), "entries 0 unsaved\n");
    // Never ended, nothing in it: replayed, passed over.
    journal("20250101-140000-14.keys", "n1\rMi", 20);
    // A torn end file tells nothing: replayed, and it has no entries.
    ended(journal("20250101-130000-13.keys", "q", 30), "entries 3 uns");
    // This one: its end says 2 entries, not saved.
    ended(journal("20250101-120000-12.keys", milk + milk + "x", 40), "entries 2 unsaved\n");
    journal("20250101-110000-11.keys", milk, 50);

    const catalogue::SessionSearch search = catalogue::find_last_session();
    ASSERT_TRUE(search.found) << search.problem;
    EXPECT_EQ(search.found->journal, folder() + "/20250101-120000-12.keys");
    EXPECT_EQ(text(search.found->keys), milk + milk) << "up to the X that ended it";
    EXPECT_EQ(search.found->entries, 2);
    EXPECT_FALSE(search.found->saved);
    EXPECT_TRUE(search.unread.empty());

    ended(folder() + "/20250101-120000-12.keys", "entries 2 saved\n");
    const catalogue::SessionSearch saved = catalogue::find_last_session();
    ASSERT_TRUE(saved.found) << saved.problem;
    EXPECT_TRUE(saved.found->saved);
}

// A signal while the window's search replays a journal: the search stops at
// the next key and finds nothing, so that the window ends the session.
TEST_F(ResumeTest, ASignalEndsTheSearchAtTheNextKey)
{
    std::string keys;
    for (int i = 0; i < 1000; ++i)
        keys += milk;
    journal("20250101-120000-12.keys", keys, 10);
    class Window final : public gfx::Frontend {
    public:
        std::optional<std::uint8_t> wait_key(const gfx::Surface&) override { return std::nullopt; }
        bool ending() const override { return ++asked > 100; }
        mutable int asked = 0;
    } window;
    const catalogue::SessionSearch search = catalogue::find_last_session(&window);
    EXPECT_FALSE(search.found);
    EXPECT_EQ(search.problem, "the session is ending");
    EXPECT_LT(window.asked, 110) << "asked at each key, and no further";
    EXPECT_EQ(number, 0);

    // Without a signal the same journal is found.
    EXPECT_TRUE(catalogue::find_last_session().found);
}

// Each journal that cannot be read is named with its reason and the search
// goes on; one that found journals but could read none says so.
TEST_F(ResumeTest, JournalsThatCannotBeReadAreNamed)
{
    const std::string too_long = journal("20250101-130000-13.keys", "", 10);
    ASSERT_EQ(truncate(too_long.c_str(), (off_t{64} << 20) + 1), 0);
    journal("20250101-120000-12.keys", milk, 20);

    std::vector<std::uint8_t> keys;
    std::string problem;
    std::vector<std::string> unread;
    ASSERT_TRUE(catalogue::keys_to_resume(std::nullopt, keys, problem, unread)) << problem;
    EXPECT_EQ(text(keys), milk);
    EXPECT_EQ(unread, std::vector<std::string>{"cannot read " + too_long + ": longer than any session (64 MiB)"});

    ASSERT_EQ(unlink((folder() + "/20250101-120000-12.keys").c_str()), 0);
    EXPECT_FALSE(catalogue::keys_to_resume(std::nullopt, keys, problem, unread));
    EXPECT_EQ(problem, "none of the journals in " + folder() + " could be read");
    EXPECT_EQ(unread.size(), 1u);

    const testing_support::RunResult run =
        run_catalogue({"--resume"}, "", dir_.path(), {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "catalogue: cannot read " + too_long + ": longer than any session (64 MiB)\n"
                       "catalogue: none of the journals in " + folder() + " could be read\n"
                       "Try 'catalogue --help' for more information.\n");
}

// The window's offer, in this process: the first frame is presented before
// the search, which leaves the picture as it was; Ctrl+R (the window's
// BringBackAsked) then gives the program the session's keys.
TEST_F(ResumeTest, TheOfferComesAfterTheFirstFrameAndCtrlRBringsItBack)
{
    const std::string typed = milk + "sn2\rTea";
    journal("20250101-100000-10.keys", typed, 10);
    class Window final : public gfx::Frontend {
    public:
        void present(const gfx::Surface& screen) override
        {
            events.push_back("present");
            presented = screen;
        }
        void offer_bring_back(std::string_view text) override { events.push_back("offer " + std::string(text)); }
        std::optional<std::uint8_t> wait_key(const gfx::Surface& screen) override
        {
            events.push_back("wait");
            if (waits++ > 0)
                return std::nullopt;
            same_picture = std::equal(screen.pixels().begin(), screen.pixels().end(),
                                      presented.pixels().begin());
            throw gfx::BringBackAsked{};  // Ctrl+R
        }
        std::vector<std::string> events;
        gfx::Surface presented;
        bool same_picture = false;
        int waits = 0;
    };
    const ScratchDir here(ScratchDir::Enter::yes);
    auto window = std::make_unique<Window>();
    Window& w = *window;
    auto replay = std::make_unique<frontends::Replay>(std::move(window), std::vector<std::uint8_t>{});
    frontends::Replay& replaying = *replay;
    catalogue::LastSessionOffer offer(std::move(replay), replaying, nullptr, nullptr);
    gfx::attach_frontend(&offer);
    reset_record_table();
    catalogue_main();
    gfx::attach_frontend(nullptr);
    EXPECT_EQ(w.events, (std::vector<std::string>{
                            "present", "offer Last session: 1 entry not saved. Ctrl+R brings it back",
                            "wait", "wait"}));
    EXPECT_TRUE(w.same_picture) << "the search left the first frame as it was";
    EXPECT_EQ(number, 1) << "the session's entry is back";
    EXPECT_STREQ(list[0].name, "Milk");
    EXPECT_NE(access("data.dat", F_OK), 0) << "its S wrote nothing";
    reset_record_table();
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
        // Regular files only: a FIFO nobody writes to would keep the window
        // from ever opening.
        {{"--resume=" + dir_.path("fifo")},
         "catalogue: cannot read " + dir_.path("fifo") + ": not a regular file\n" + try_help},
        {{"--resume=/dev/zero"}, "catalogue: cannot read /dev/zero: not a regular file\n" + try_help},
    };
    ASSERT_EQ(mkfifo(dir_.path("fifo").c_str(), 0600), 0);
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

    // The search and the replay say nothing of the session brought back: its
    // "The table is full." was said when it was typed. (No display here: the
    // window that would come next cannot open.)
    std::string full;
    for (int i = 0; i < 36; ++i)
        full += "n1\rName\r\r\r\r\r";
    const std::string full_journal = journal("20250101-000000-99.keys", full, 0);
    for (const std::string& resume : {std::string("--resume"), "--resume=" + folder() + "/20250101-000000-99.keys"}) {
        const testing_support::RunResult quiet = run_catalogue({resume}, "", dir_.path(), no_display);
        EXPECT_EQ(quiet.status, 255) << resume;
        EXPECT_EQ(quiet.err.rfind("catalogue: cannot open a window: ", 0), 0u) << quiet.err;
        EXPECT_EQ(quiet.err.find('\n'), quiet.err.size() - 1) << quiet.err;
    }
    ASSERT_EQ(unlink(full_journal.c_str()), 0);

    // Key scripts keep no journal, nor prune any.
    const std::string old = journal("20200101-000000-1.keys", "x", 0);
    for (int i = 0; i < 12; ++i)
        journal("2025010" + std::to_string(i % 9 + 1) + "-000000-" + std::to_string(i + 2) + ".keys", "x", 0);
    const testing_support::RunResult script = run_catalogue({"--keys", "-"}, milk + "x", dir_.path());
    EXPECT_EQ(script.status, 0) << script.err;
    EXPECT_EQ(frontends::list_journals(folder()).size(), 13u);
}

}  // namespace
