// An earlier session's keys given again: served without the window waiting,
// told as a replay while they last (saves then write nothing), the replay's
// messages kept from the window but the one still standing at its end, and
// whether the table is saved told once, at the end.
#include "catalogue/commands.hpp"
#include "frontends/wrappers/replay.hpp"
#include "seam/messages.hpp"
#include "tests/support/program_fixture.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::ScriptedKeys;

// The window's stand-in: counts its waits.
class Window final : public gfx::Frontend {
public:
    std::optional<std::uint8_t> wait_key(const gfx::Surface&) override
    {
        ++waits;
        if (keys.empty())
            return std::nullopt;
        const std::uint8_t key = static_cast<std::uint8_t>(keys.front());
        keys.erase(0, 1);
        return key;
    }
    void show_message(std::string_view text, std::string_view reason) override
    {
        messages.push_back(std::string(text) + "|" + std::string(reason));
    }
    void present(const gfx::Surface& screen) override
    {
        presented.push_back(std::count(screen.pixels().begin(), screen.pixels().end(), 0));
    }
    bool ending() const override { return ending_after >= 0 && ++asked > ending_after; }
    void show_unsaved(bool unsaved) override { unsaved_told.push_back(unsaved); }

    std::string keys;
    int waits = 0;
    std::vector<std::string> messages;
    std::vector<bool> unsaved_told;
    std::vector<std::ptrdiff_t> presented;  // each picture's pixels of colour 0
    int ending_after = -1;                  // a signal after that many questions
    mutable int asked = 0;
};

std::vector<std::uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(Replay, EarlierKeysComeFirstWithoutTheWindowWaiting)
{
    auto window = std::make_unique<Window>();
    Window& w = *window;
    w.keys = "c";
    frontends::Replay replay(std::move(window), bytes("ab"));
    const gfx::Surface screen;
    EXPECT_TRUE(replay.replaying());
    EXPECT_EQ(replay.wait_key(screen), 'a');
    EXPECT_EQ(replay.wait_key(screen), 'b');
    // Still a replay while the last earlier key is handled (it may be an S).
    EXPECT_TRUE(replay.replaying());
    EXPECT_EQ(w.waits, 0);
    EXPECT_EQ(replay.wait_key(screen), 'c');
    EXPECT_FALSE(replay.replaying());
    EXPECT_EQ(w.waits, 1);
    EXPECT_FALSE(replay.wait_key(screen));
}

TEST(Replay, OnlyTheMessageStandingAtItsEndReachesTheWindow)
{
    struct Case {
        const char* name;
        std::string keys;
        std::vector<std::string> shown;
    };
    // A message is said while key `said` is handled.
    const Case cases[] = {
        {"taken away by the next key", "ab", {}},
        {"said at the last key", "a", {"The table is full.|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_unique<Window>();
        Window& w = *window;
        frontends::Replay replay(std::move(window), bytes(c.keys));
        const gfx::Surface screen;
        ASSERT_TRUE(replay.wait_key(screen));
        replay.show_message("The table is full.", "");
        replay.show_unsaved(true);
        replay.show_unsaved(false);
        replay.show_unsaved(true);
        EXPECT_TRUE(w.unsaved_told.empty()) << "held while the replay lasts";
        while (replay.replaying() && replay.wait_key(screen)) {
        }
        EXPECT_EQ(w.messages, c.shown);
        EXPECT_EQ(w.unsaved_told, std::vector<bool>{true}) << "the last one, once";
        // After the replay, messages go straight on.
        replay.show_message("Cannot open output file.", "Read-only file system");
        EXPECT_EQ(w.messages.back(), "Cannot open output file.|Read-only file system");
    }
}

// A clock that moves by a step each time it is read.
frontends::Replay::Clock::time_point stepping_clock()
{
    static frontends::Replay::Clock::time_point now{};
    now += std::chrono::milliseconds(1);
    return now;
}

TEST(Replay, OneLongerThanAFrameSaysSoOverABlankPicture)
{
    struct Case {
        const char* name;
        std::size_t keys;
        bool said;
    };
    // The clock is read every 1024 keys and moves 1 ms a read: 16 ms pass
    // by key 16384.
    const Case cases[] = {
        {"within a frame", 16 * 1024, false},
        {"longer than a frame", 40 * 1024, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_unique<Window>();
        Window& w = *window;
        frontends::Replay replay(std::move(window), std::vector<std::uint8_t>(c.keys, 'q'), stepping_clock);
        gfx::Surface screen;
        screen.fill(gfx::screen_rect, 4);  // the program's red, half brought back
        std::size_t served = 0;
        while (replay.replaying() && replay.wait_key(screen))
            ++served;
        EXPECT_EQ(served, c.keys);
        if (c.said) {
            const std::string count = std::to_string(c.keys);
            EXPECT_EQ(w.messages, (std::vector<std::string>{"Bringing back " + count + " keys...|",
                                                            "Brought back " + count + " keys|"}));
            EXPECT_EQ(w.presented, std::vector<std::ptrdiff_t>{gfx::screen_width * gfx::screen_height})
                << "one present, of a blank picture";
        } else {
            EXPECT_TRUE(w.messages.empty());
            EXPECT_TRUE(w.presented.empty());
        }
    }
}

TEST(Replay, ASignalEndsItAtTheNextKey)
{
    auto window = std::make_unique<Window>();
    Window& w = *window;
    w.ending_after = 3;
    frontends::Replay replay(std::move(window), bytes("abcdef"));
    const gfx::Surface screen;
    EXPECT_EQ(replay.wait_key(screen), 'a');
    EXPECT_EQ(replay.wait_key(screen), 'b');
    EXPECT_EQ(replay.wait_key(screen), 'c');
    // The window, which has the signal's event, ends the keys.
    EXPECT_FALSE(replay.wait_key(screen));
    EXPECT_FALSE(replay.replaying());
    EXPECT_EQ(w.waits, 1);
}

class ReplayedSession : public testing_support::ProgramTest {
protected:
    const testing_support::ScratchDir dir_{testing_support::ScratchDir::Enter::yes};
};

TEST_F(ReplayedSession, ASaveReplayedWritesNothingAndOneTypedAfterDoes)
{
    const std::string earlier = "n1\rMilk\r\r\r\r\rs";
    auto window = std::make_unique<ScriptedKeys>("s");
    ScriptedKeys& typed = *window;
    frontends::Replay replay(std::move(window), bytes(earlier));
    gfx::attach_frontend(&replay);
    catalogue_main();
    gfx::attach_frontend(nullptr);
    // One save told to the window: the one typed after the replay.
    EXPECT_EQ(typed.saved, std::vector<std::string>{"data.dat"});
    EXPECT_EQ(testing_support::read_file("data.dat"), "1 Milk  \r\n");
}

TEST_F(ReplayedSession, OnlyTheReplayGoesByWithoutASaveLeavingTodaysDataAlone)
{
    {
        std::FILE* f = std::fopen("data.dat", "w");
        ASSERT_TRUE(f);
        std::fputs("today\n", f);
        std::fclose(f);
    }
    auto window = std::make_unique<ScriptedKeys>("");
    ScriptedKeys& typed = *window;
    frontends::Replay replay(std::move(window), bytes("n1\rMilk\r\r\r\r\rsn2\rTea\r\r\r\r\rs"));
    gfx::attach_frontend(&replay);
    catalogue_main();
    gfx::attach_frontend(nullptr);
    EXPECT_TRUE(typed.saved.empty());
    EXPECT_EQ(testing_support::read_file("data.dat"), "today\n");
}


TEST_F(ReplayedSession, ItsMessagesGoToNoStandardErrorThoseAfterItDo)
{
    // The 36th N of the replay finds the table full, and so does the N after it.
    std::string full;
    for (int i = 0; i < 36; ++i)
        full += "n1\rMilk\r\r\r\r\r";
    auto window = std::make_unique<ScriptedKeys>("n");
    frontends::Replay replay(std::move(window), bytes(full + "d99\r"));
    gfx::attach_frontend(&replay);
    testing::internal::CaptureStderr();
    catalogue_main();
    const std::string said = testing::internal::GetCapturedStderr();
    gfx::attach_frontend(nullptr);
    EXPECT_EQ(said, "The table is full.\n") << "once: for the N typed after the replay";
}

}  // namespace
