// What a front end that mirrors the screen as text is told: the prompts as
// they are asked, the table's rows at every redraw, and whether the table
// differs from the last data.dat written.
#include "tests/support/program_fixture.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramTest;

// Plays scripted keys through the program inside the test process and compares what the
// ScriptedKeys object was told with literal lists. entry builds the keys of one whole addition, so
// sessions are composed by joining strings. Tests that loop over cases use fresh_session, which
// clears the file and state left by the case before. The others call run_session directly, some
// after preparing a data.dat that must stay in place.
std::string entry(const std::string& num, const std::string& name, const std::string& godn = "g")
{
    // Six Enters, one for each field, so the next key is a command again: entry("1", "Tea") gives
    // n1, Tea, g, war, pro and +4, each ended by \r.
    return "n" + num + "\r" + name + "\r" + godn + "\rwar\rpro\r+4\r";
}

// Sessions that save run in a scratch directory of their own.
class ScreenTextTest : public ProgramTest {
protected:
    // A session from the state at program start, with no data.dat yet.
    const ScriptedKeys& fresh_session(const std::string& keys)
    {
        // Several cases of one test share the directory, so the file saved by the last one goes
        // first. With no file there, fs::remove returns false and does not throw.
        fs::remove("data.dat");
        ProgramTest::SetUp();
        return run_session(keys);
    }

private:
    // Built with the fixture, before SetUp and the test body, so that the relative name data.dat
    // already falls inside it.
    const testing_support::ScratchDir dir_{testing_support::ScratchDir::Enter::yes};
};

TEST_F(ScreenTextTest, PromptsAreToldAsAskedAndClearedWhenAnswered)
{
    // The deletion asks with the same "Enter num:" as the addition, hence the seventh pair in the
    // list.
    const ScriptedKeys& script = run_session(entry("1", "Tea") + "d0\r");
    const std::vector<std::string> expected = {
        "Enter num:", "", "Enter name:", "", "Enter godn:", "", "Enter garant:", "",
        "Enter proiz:", "", "Enter temperature:", "", "Enter num:", ""};
    EXPECT_EQ(script.prompts, expected);
}

TEST_F(ScreenTextTest, TheTableIsToldAsDrawnAfterEveryRedraw)
{
    struct Case {
        const char* what;
        std::string keys;
        std::vector<std::string> rows;
    };
    // Fields are joined by five bars, so an empty entry is "|||||". A deletion counts positions
    // from 0 in the order drawn: d0 removes Tea and leaves Milk. Of "123" one character is kept,
    // of "123456" four.
    const std::vector<Case> cases = {
        {"at start", "", {}},
        {"one entry", entry("1", "Tea"), {"1|Tea|g|war|pro|+4"}},
        {"sorted by name", entry("1", "Tea") + entry("2", "Milk") + "q",
         {"2|Milk|g|war|pro|+4", "1|Tea|g|war|pro|+4"}},
        {"after a deletion", entry("1", "Tea") + entry("2", "Milk") + "d0\r", {"2|Milk|g|war|pro|+4"}},
        {"an empty entry", "n\r\r\r\r\r\r", {"|||||"}},
        {"cut to the field sizes", entry("123", "Cocoa", "123456"), {"1|Cocoa|1234|war|pro|+4"}},
        {"Cyrillic as code page 866", entry("1", "\x8c\xae\xab\xae\xaa\xae"),
         {"1|\x8c\xae\xab\xae\xaa\xae|g|war|pro|+4"}},
    };
    for (const Case& c : cases) {
        const ScriptedKeys& script = fresh_session(c.keys);
        EXPECT_EQ(script.table, c.rows) << c.what;
    }
}

TEST_F(ScreenTextTest, UnsavedIsToldUntilASaveWritesTheTable)
{
    struct Case {
        const char* what;
        std::string keys;
        bool last_unsaved;
    };
    // What counts is the content, not whether anything was done since the save: adding Milk and
    // deleting it with d1 gives the saved table back, while a sort that swaps two rows makes it
    // differ.
    const std::vector<Case> cases = {
        {"a fresh table counts as saved", "", false},
        {"an addition", entry("1", "Tea"), true},
        {"saved", entry("1", "Tea") + "s", false},
        {"changed after the save", entry("1", "Tea") + "s" + entry("2", "Milk"), true},
        {"sorted into another order after the save",
         entry("1", "Tea") + entry("2", "Milk") + "s" + "q", true},
        {"a sort that changes nothing", entry("1", "Milk") + entry("2", "Tea") + "s" + "q", false},
        {"a deletion back to the saved table", entry("1", "Tea") + "s" + entry("2", "Milk") + "d1\r",
         false},
        {"a deletion that names no entry", entry("1", "Tea") + "s" + "d7\r", false},
    };
    for (const Case& c : cases) {
        const ScriptedKeys& script = fresh_session(c.keys);
        // Stops here on an empty list, as back() would be undefined on it. Even a session without
        // keys has to tell the state once.
        ASSERT_FALSE(script.unsaved_states.empty()) << c.what;
        EXPECT_EQ(script.unsaved_states.back(), c.last_unsaved) << c.what;
    }
}

TEST_F(ScreenTextTest, AFailedSaveLeavesTheTableUnsaved)
{
    fs::create_directory("data.dat");  // cannot be replaced by a file
    // Not fresh_session: its fs::remove deletes an empty directory as readily as a file, and the
    // save would then succeed.
    const ScriptedKeys& script = run_session(entry("1", "Tea") + "s");
    ASSERT_FALSE(script.unsaved_states.empty());
    EXPECT_TRUE(script.unsaved_states.back());
    EXPECT_EQ(script.messages, std::vector<std::string>{"Cannot open output file."});
    EXPECT_TRUE(script.saved.empty()) << "no save is told that wrote nothing";
}

TEST_F(ScreenTextTest, EachSaveThatWorkedIsToldWithTheFileItWrote)
{
    // The second s has nothing new to write but is told all the same. Milk comes after both saves
    // and adds no third name.
    const ScriptedKeys& script = fresh_session(entry("1", "Tea") + "s" + "s" + entry("2", "Milk"));
    EXPECT_EQ(script.saved, (std::vector<std::string>{"data.dat", "data.dat"}));
}

TEST_F(ScreenTextTest, ASaveAmongReplayedKeysWritesNothing)
{
    std::FILE* today = std::fopen("data.dat", "wb");
    ASSERT_NE(today, nullptr);
    std::fputs("today's\r\n", today);
    ASSERT_EQ(std::fclose(today), 0);
    // Puts the state back to program start now that the file exists. fresh_session would remove
    // it.
    ProgramTest::SetUp();
    ScriptedKeys& script = run_session(entry("1", "Tea") + "s", [](ScriptedKeys& keys) {
        keys.replaying_keys = true;
    });
    EXPECT_EQ(testing_support::read_file("data.dat"), "today's\r\n");
    EXPECT_TRUE(script.saved.empty());
    // The skipped save is no failure, so no message appears, unlike when the file cannot be
    // opened.
    EXPECT_TRUE(script.messages.empty());
    ASSERT_FALSE(script.unsaved_states.empty());
    EXPECT_TRUE(script.unsaved_states.back()) << "the table was not saved today";
}

TEST_F(ScreenTextTest, TheTypedLineIsToldForEveryPromptTheDeletePromptToo)
{
    // Each prompt starts with an empty line, and each key that changes the line tells it again: a,
    // ab, then a after the Backspace. Enter tells nothing itself; the four empty strings after
    // that are the remaining fields, and the fifth opens the delete prompt.
    const ScriptedKeys& script = fresh_session("n7\rab\b\r\r\r\r\r" "d0x\r");
    const std::vector<std::string> expected = {"", "7", "", "a", "ab", "a", "", "", "", "",
                                               "", "0", "0x"};
    EXPECT_EQ(script.typed, expected);
}

}  // namespace
