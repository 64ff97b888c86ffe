// The command loop: which key runs which command.
#include "catalogue/commands.hpp"
#include "record/record.hpp"
#include "graphics/graphics.hpp"
#include "screen/screen.hpp"
#include "tests/support/program_fixture.hpp"
#include "tests/support/reference.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace {

using testing_support::ScriptedKeys;

// Each test starts with entries a, b and c drawn on the screen and no data.dat. keys() queues what
// a command will read, command() runs one key, and order() and saved() show the outcome.
class CommandTest : public testing_support::ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        start();
    }
    // The frame, and three entries in a different order for each sort key.
    void start()
    {
        reset_record_table();
        std::filesystem::remove("data.dat");
        initgr();
        setscr();
        add(0, "a", "Pear", "30", "1y");
        add(1, "b", "Apple", "10", "3y");
        add(2, "c", "Fig", "20", "2y");
        // setscr drew the table while it was still empty, so the three entries need a drawing of
        // their own.
        drawlist();
    }
    static void add(int slot, const char* num, const char* name, const char* godn, const char* garant)
    {
        list[slot] = testing_support::entry_with({num, name, godn, garant, "", ""});
        // The count follows the slot just filled, so slots must be added in rising order: adding
        // slot 0 last would leave number at 1.
        number = static_cast<std::int16_t>(slot + 1);
    }
    // An entry with an empty num adds nothing here, so the order still reads abc after N with six
    // bare Enters; number has to be checked beside it.
    static std::string order()
    {
        std::string out;
        for (int i = 0; i < number; ++i)
            out += list[i].num;
        return out;
    }
    static bool saved() { return std::filesystem::exists("data.dat"); }

    // A member, so it is built before SetUp runs: the data.dat that start() removes is the scratch
    // directory's.
    const testing_support::ScratchDir scratch_{testing_support::ScratchDir::Enter::yes};
};

TEST_F(CommandTest, EachLetterInEitherCaseRunsItsCommand)
{
    struct Case {
        char letter;
        const char* keys_after;  // what the command itself reads
        std::string order_after;
        bool saves;
    };
    // D counts slots from 0, so "1" takes out b. By name, Apple, Fig, Pear gives bca; by garant,
    // 1y, 2y, 3y gives acb.
    const Case cases[] = {
        {'n', "\r\r\r\r\r\r", "abc", false},  // a fourth, empty entry
        {'d', "1\r", "ac", false},
        {'s', "", "abc", true},
        {'q', "", "bca", false},
        {'y', "", "bca", false},
        {'f', "", "acb", false},
    };
    for (const Case& c : cases) {
        for (char letter : {c.letter, static_cast<char>(c.letter - 'a' + 'A')}) {
            // Without a fresh start the capital would act on what the small letter left: D would
            // delete a second entry, and an earlier save would still be there.
            start();
            ScriptedKeys& script = keys(c.keys_after);
            EXPECT_TRUE(command(letter)) << letter;
            EXPECT_EQ(script.keys_left(), 0u) << letter;
            EXPECT_EQ(order(), c.order_after) << letter;
            EXPECT_EQ(number, c.letter == 'n' ? 4 : c.letter == 'd' ? 2 : 3) << letter;
            EXPECT_EQ(saved(), c.saves) << letter;
        }
    }
}

TEST_F(CommandTest, XEndsTheLoopWithoutReadingMore)
{
    for (char letter : {'x', 'X'}) {
        ScriptedKeys& script = keys("N");
        EXPECT_FALSE(command(letter));
        // The queued N is still there, so the command ended without asking for a key.
        EXPECT_EQ(script.keys_left(), 1u);
        EXPECT_FALSE(saved()) << "X leaves without saving";
    }
}

TEST_F(CommandTest, OtherKeysChangeNothing)
{
    const gfx::Surface before = screen();
    ONE table_before[table_size];
    // All 35 slots are compared, so a write to an unused slot, which order() cannot see, fails as
    // well.
    std::memcpy(table_before, list, sizeof list);
    const int codes[] = {'0', '5', '9', 13, 27, 3, 8, 9, ' ', 'a', 'z', 'E', 127, 128, 0xE0, 255};
    for (int code : codes) {
        ScriptedKeys& script = keys("");
        EXPECT_TRUE(command(code)) << code;
        EXPECT_EQ(script.keys_left(), 0u);
        EXPECT_TRUE(same(before, screen())) << "code " << code;
        EXPECT_EQ(std::memcmp(table_before, list, sizeof list), 0) << "code " << code;
        EXPECT_EQ(number, 3);
    }
    EXPECT_FALSE(saved());
}

TEST_F(CommandTest, ExtendedKeysAreIgnoredWholly)
{
    // Del, PgDn, F10, and a scan code that equals x: their second codes
    // spell S, Q, D and x, which must not act.
    const gfx::Surface before = screen();
    for (const char* second : {"S", "Q", "D", "x", "X"}) {
        ScriptedKeys& script = keys(second);
        EXPECT_TRUE(command(0)) << second;
        EXPECT_EQ(script.keys_left(), 0u) << "the scan code is read with the 0";
        // Acting on Q would give bca here; acting on S would leave the order alone and show only
        // in saved() after the loop.
        EXPECT_EQ(order(), "abc");
        EXPECT_EQ(number, 3);
    }
    EXPECT_FALSE(saved());
    EXPECT_TRUE(same(before, screen()));
}

TEST_F(CommandTest, SessionStopsReadingAtX)
{
    reset_record_table();
    // N reads six lines, "1", "A" and four empty ones; x then ends the session with the last N
    // unread.
    ScriptedKeys& script = run_session("N1\rA\r\r\r\r\rxN");
    EXPECT_EQ(number, 1);
    EXPECT_EQ(script.keys_left(), 1u);
}

}  // namespace
