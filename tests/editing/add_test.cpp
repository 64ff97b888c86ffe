// The add command: prompts, what the entry holds, the rows it makes, and a
// full table, which reads the fields and adds nothing.
#include "catalogue/commands.hpp"
#include "record/record.hpp"
#include "graphics/graphics.hpp"
#include "screen/screen.hpp"
#include "editing/editing.hpp"
#include "tests/support/program_fixture.hpp"
#include "tests/support/reference.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using testing_support::stamp;
using testing_support::stamp_entry;

// Plays keys at the add command and checks both the table, through the globals number and list,
// and the picture, by comparing the screen with reference text stamped on an empty surface.
// Snapshots taken just before a chosen key show the screen in the middle of an entry; keys are
// counted from 0. Tests that play several sessions call reset_record_table and initgr in between,
// because table and screen outlive a session. The last test runs the whole program as a user
// would.
class AddTest : public testing_support::ProgramTest {
protected:
    // Whether `s` shows `text` in `colour` with its top-left at screen (x, y):
    // every set pixel of its glyphs has that colour.
    static bool shows(const gfx::Surface& s, int x, int y, const char* text, std::uint8_t colour)
    {
        gfx::Surface mark;
        // Colour 1 only marks which pixels belong to the glyphs; the colour under test is looked
        // up in s.
        stamp(mark, x, y, text, 1);
        // Characters are 8 by 8 pixels. Only glyph pixels are compared, so anything drawn between
        // them goes unnoticed, and an empty text passes for any surface. Columns are clipped at
        // 640, rows are not.
        for (int py = y; py < y + 8; ++py)
            for (int px = x; px < x + 8 * static_cast<int>(std::strlen(text)) && px < 640; ++px)
                if (mark.at(px, py) == 1 && s.at(px, py) != colour)
                    return false;
        return true;
    }
    // Both top and bottom are included, over the full width; blank means colour 0.
    static bool blank(const gfx::Surface& s, int top, int bottom)
    {
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < 640; ++x)
                if (s.at(x, y) != 0)
                    return false;
        return true;
    }
    // n must not be negative: the cast would turn it into an enormous length.
    static std::string repeat(char c, int n) { return std::string(static_cast<size_t>(n), c); }
};

TEST_F(AddTest, SixEntersAddAnEmptyEntryDrawnAsAnEmptyRow)
{
    run_session("N\r\r\r\r\r\r");
    ASSERT_EQ(number, 1);
    const ONE empty{};
    // Compares every byte of the entry, not just the strings, so leftovers behind a terminator
    // would show too.
    EXPECT_EQ(std::memcmp(&list[0], &empty, sizeof empty), 0);
    EXPECT_TRUE(blank(screen(), 40, 479)) << "empty row, prompt viewport left cleared";
}

TEST_F(AddTest, FieldsAreCutToWhatTheyHold)
{
    // Full lines: thirty characters each.
    run_session("N" + repeat('1', 30) + "\r" + repeat('n', 30) + "\r" + repeat('g', 30) + "\r" +
                repeat('w', 30) + "\r" + repeat('p', 30) + "\r" + repeat('t', 30) + "\r");
    ASSERT_EQ(number, 1);
    // Of thirty characters typed for each field, 1, 29, 4, 9, 9 and 2 are kept.
    EXPECT_EQ(std::string(list[0].num), "1");
    EXPECT_EQ(std::string(list[0].name), repeat('n', 29));
    EXPECT_EQ(std::string(list[0].godn), repeat('g', 4));
    EXPECT_EQ(std::string(list[0].garant), repeat('w', 9));
    EXPECT_EQ(std::string(list[0].proiz), repeat('p', 9));
    EXPECT_EQ(std::string(list[0].temper), repeat('t', 2));
    const ONE empty{};
    EXPECT_EQ(std::memcmp(&list[1], &empty, sizeof empty), 0) << "nothing spills into the next slot";
}

TEST_F(AddTest, KeysTypedPastAFullLineNeverReachTheNextFieldOrTheCommands)
{
    // A 36-character name, and a last field that runs on into "... max 6" with
    // an X in it: the extra characters are dropped, the program keeps running.
    const std::string name = repeat('n', 30) + "Bobbie";
    // 28 letters and 8 more characters make 36, so the X is the last of six beyond the thirty that
    // a line takes.
    const std::string temper = repeat('t', 28) + " max 6 X";
    // The second entry shows that the Enter after an overlong line still ends just that field and
    // that commands are read again afterwards.
    ScriptedKeys& script = run_session("N1\r" + name + "\rg\rw\rp\r" + temper + "\r" + "N2\r\r\r\r\r\r");
    ASSERT_EQ(number, 2) << "the X typed into a full line was no command";
    EXPECT_EQ(std::string(list[0].num), "1");
    EXPECT_EQ(std::string(list[0].name), repeat('n', 29));
    EXPECT_EQ(std::string(list[0].godn), "g");
    EXPECT_EQ(std::string(list[0].garant), "w");
    EXPECT_EQ(std::string(list[0].proiz), "p");
    EXPECT_EQ(std::string(list[0].temper), "tt");
    EXPECT_EQ(std::string(list[1].num), "2");
    EXPECT_EQ(script.keys_left(), 0u);
}

TEST_F(AddTest, RowsAppearAtTenPixelSteps)
{
    run_session("N1\rMilk\r10d\r2w\rDairy\r+4\r"
                "N2\rBread\r3d\r\rBakery\r20\r"
                "N3\r\r\r\r\r-5\r");
    ASSERT_EQ(number, 3);
    gfx::Surface expected;
    const testing_support::EntryFields rows[3] = {{"1", "Milk", "10d", "2w", "Dairy", "+4"},
                              {"2", "Bread", "3d", "", "Bakery", "20"},
                              {"3", "", "", "", "", "-5"}};
    // Row i has its top at 40 + 10 * i, here 40, 50 and 60; the strip compared below takes in a
    // margin above and below them.
    for (int i = 0; i < 3; ++i)
        stamp_entry(expected, i, rows[i], 14);
    EXPECT_EQ(picture(0, 38, 639, 80), picture(expected, 0, 38, 639, 80));
}

TEST_F(AddTest, PromptsTakeTheColourTheLastEntryLeft)
{
    struct Case {
        const char* what;
        const char* keys;
        size_t waiting_for;  // the key being waited for at the snapshot
        const char* prompt;
        std::uint8_t colour;
    };
    // The index is that of the key not yet read. In "Nab\b\rx" the keys before x are N, a, b,
    // Backspace and Enter, numbers 0 to 4, so 5 catches the name prompt. Colour 15 follows a
    // Backspace that erased something; one at the first position changes nothing and leaves 14.
    const Case cases[] = {
        {"the first prompt", "N1\r\r\r\r\r\r", 1, "Enter num:", 14},
        {"after a plain entry", "Nab\rx\r\r\r\r\r", 4, "Enter name:", 14},
        {"after a Backspace", "Nab\b\rx\r\r\r\r\r", 5, "Enter name:", 15},
        {"after a Backspace at the first position", "N\b\rx\r\r\r\r\r", 3, "Enter name:", 14},
        {"a later Backspace", "N\r\r\ra\b\r\r\r", 7, "Enter proiz:", 15},
    };
    for (const Case& c : cases) {
        // Without the reset the entries of earlier cases would still be there, and number would
        // not be 1.
        reset_record_table();
        initgr();
        ScriptedKeys& script =
            run_session(c.keys, [&](ScriptedKeys& k) { k.snapshot_before_key(c.waiting_for); });
        EXPECT_TRUE(shows(script.snapshot(), 0, 420, c.prompt, c.colour)) << c.what;
        // The > and the cursor stay in 14 even where the prompt above them is in 15.
        EXPECT_TRUE(shows(script.snapshot(), 0, 460, ">", 14)) << c.what;
        EXPECT_TRUE(shows(script.snapshot(), 10, 460, "_", 14)) << c.what;
        EXPECT_EQ(number, 1) << c.what;
    }
}

TEST_F(AddTest, RedrawUsesTheColourOfTheLastEntry)
{
    struct Case {
        const char* temper_keys;
        std::uint8_t colour;
    };
    // These keys fill the sixth field, the last one typed before the table is redrawn, so its
    // colour is the one the rows take.
    for (const Case& c : {Case{"ab\b\r", 15}, Case{"\b\r", 14}, Case{"a\r", 14}}) {
        reset_record_table();
        initgr();
        run_session(std::string("N1\r\r\r\r\r") + c.temper_keys);
        // The row's num is enough to read the colour from: it is the 1 at the left edge of the
        // first row.
        EXPECT_TRUE(shows(screen(), 0, 40, "1", c.colour)) << c.temper_keys;
    }
}

TEST_F(AddTest, DeletionLeftoverStaysUntilTheFirstClearing)
{
    // D with a position beyond the end leaves "7" on the entry line; the next
    // N types over it, and clearing after the first field removes it.
    const std::string keys_text = "N\r\r\r\r\r\rD7\rNxy\r\r\r\r\r\r";
    // Keys 0 to 10 are N, six Enters, D, 7, Enter and N, so 11 is the x. The first deletion
    // position, 0, is the only one that exists; 7 is beyond the end.
    const size_t first_num_key = 1 + 6 + 3 + 1;
    ScriptedKeys& during_num =
        run_session(keys_text, [&](ScriptedKeys& k) { k.snapshot_before_key(first_num_key); });
    // Typed text starts at x = 10, right of the >, so the 7 is still there when the new prompt
    // appears.
    EXPECT_TRUE(shows(during_num.snapshot(), 10, 460, "7", 14));
    EXPECT_TRUE(shows(during_num.snapshot(), 0, 420, "Enter num:", 14));

    reset_record_table();
    initgr();
    // Three keys later, after x, y and Enter, the name is being asked. The same keys are played
    // again from a clean start to get there.
    ScriptedKeys& during_name =
        run_session(keys_text, [&](ScriptedKeys& k) { k.snapshot_before_key(first_num_key + 3); });
    EXPECT_TRUE(blank(during_name.snapshot(), 468, 479));
    EXPECT_TRUE(shows(during_name.snapshot(), 0, 420, "Enter name:", 14));
    // The cursor now stands where the 7 was. Comparing the whole strip, not just the glyphs, is
    // what proves that the 7 and the typed xy are gone.
    gfx::Surface cursor_only;
    stamp(cursor_only, 0, 460, ">", 14);
    stamp(cursor_only, 10, 460, "_", 14);
    EXPECT_EQ(picture(during_name.snapshot(), 0, 455, 639, 467), picture(cursor_only, 0, 455, 639, 467));
}

TEST_F(AddTest, AFullTableReadsTheSixFieldsAsUsualAndAddsNothing)
{
    std::string keys_text;
    // i % 10 keeps num to the single character it can hold; the last entry gets "4".
    for (int i = 0; i < 35; ++i)
        keys_text += "N" + std::to_string(i % 10) + "\r\r\r\r\r\r";
    run_session(keys_text);
    ASSERT_EQ(number, 35);
    ONE before[table_size];
    std::memcpy(before, list, sizeof list);

    // command is called directly below, so the screen is first set up and the full table drawn by
    // hand.
    initgr();
    setscr();
    drawlist();
    // An X, a D and an S typed into the fields are text, not commands.
    const std::string fields = "7\rXylophone\rD1\rS\rq\r+5\r";
    // The y is one key too many on purpose: if it is still unread at the end, the command took
    // exactly its six fields.
    ScriptedKeys& script = keys(fields + "y");
    // The N is passed to command and is not among these keys, so 0 and 1 are the 7 and its Enter,
    // and 2 is the X of the name.
    script.snapshot_before_key(2);  // while the name is asked
    EXPECT_TRUE(command('N'));
    EXPECT_EQ(script.keys_left(), 1u) << "the six fields were read, and no more";
    EXPECT_EQ(number, 35);
    // Compares all of list, so a write into any existing entry would show as well.
    EXPECT_EQ(std::memcmp(before, list, sizeof list), 0) << "nothing added or changed";
    EXPECT_EQ(script.messages, std::vector<std::string>{"The table is full."}) << "said first";
    EXPECT_TRUE(shows(script.snapshot(), 0, 420, "Enter name:", 14)) << "prompted as for any addition";
    EXPECT_TRUE(blank(screen(), 431, 479)) << "the prompt viewport left cleared";
    // 40 + 34 * 10 = 380 for the thirty-fifth row.
    EXPECT_TRUE(shows(screen(), 0, 380, list[34].num, 14)) << "the last row at screen row 380";
}

TEST(AddProgram, AFullTableSaysSoAtEachNAndTypedFieldsAreNoCommands)
{
    std::string keys_text;
    for (int i = 0; i < 35; ++i)
        keys_text += "N\r\r\r\r\r\r";
    // Two additions to a full table, the second all empty, then S to save and X to end. Had the X
    // of Xylophone been taken as a command, the program would have ended before the save.
    keys_text += "N1\rXylophone\r\r\r\r\rn\r\r\r\r\r\rSX";
    const testing_support::ScratchDir dir;
    const auto run = testing_support::run_catalogue({"--keys", "-"}, keys_text, dir.path());
    EXPECT_EQ(run.status, 0);
    // One message for each refused N, on standard error, and the status is still 0.
    EXPECT_EQ(run.err, "The table is full.\nThe table is full.\n");
    EXPECT_EQ(run.out, "");
    // An empty entry is saved as its three separating spaces and a line end. 35 such lines and no
    // more show that neither refused entry got into the file.
    std::string one_line = "   \r\n", all;
    for (int i = 0; i < 35; ++i)
        all += one_line;
    EXPECT_EQ(testing_support::read_file(dir.path("data.dat")), all) << "saved after: the X was a name's";
}

}  // namespace
