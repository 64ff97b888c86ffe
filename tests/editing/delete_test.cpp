// The delete command: which typed texts name an entry, what the table holds
// afterwards, and what the screen shows while it asks and after.
#include "record/record.hpp"
#include "graphics/graphics.hpp"
#include "graphics/test_hook.hpp"
#include "screen/screen.hpp"
#include "editing/editing.hpp"
#include "tests/support/program_fixture.hpp"
#include "tests/support/reference.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using testing_support::stamp;

// Entry `id`: every field of it names it.
ONE entry(int id)
{
    ONE e{};
    const std::string two = {static_cast<char>('a' + id / 10), static_cast<char>('0' + id % 10)};
    e.num[0] = static_cast<char>('A' + id);
    std::strcpy(e.name, ("Name " + two).c_str());
    std::strcpy(e.godn, two.c_str());
    std::strcpy(e.garant, ("g" + two).c_str());
    std::strcpy(e.proiz, ("p" + two).c_str());
    std::strcpy(e.temper, two.c_str());
    return e;
}

void fill(int count)
{
    reset_record_table();
    for (int i = 0; i < count; ++i)
        list[i] = entry(i);
    number = static_cast<std::int16_t>(count);
}

std::vector<int> all_but(int count, int removed)
{
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        if (i != removed)
            ids.push_back(i);
    return ids;
}

// The table must hold exactly these entries in this order, every slot after
// them all zero bytes.
::testing::AssertionResult holds(const std::vector<int>& ids)
{
    if (number != static_cast<int>(ids.size()))
        return ::testing::AssertionFailure() << "number is " << number << ", not " << ids.size();
    ONE expected[table_size] = {};
    for (size_t i = 0; i < ids.size(); ++i)
        expected[i] = entry(ids[i]);
    for (int i = 0; i < table_size; ++i)
        if (std::memcmp(&expected[i], &list[i], sizeof(ONE)) != 0)
            return ::testing::AssertionFailure() << "slot " << i << " differs (name \"" << list[i].name << "\")";
    return ::testing::AssertionSuccess();
}

class DeleteTest : public testing_support::ProgramTest {};

TEST_F(DeleteTest, TypedTextNamesAPositionOrNothing)
{
    constexpr int five = 5;
    const std::vector<int> none = all_but(five, -1);
    struct Case {
        const char* typed;
        std::vector<int> left;
    };
    const Case cases[] = {
        {"0", all_but(five, 0)},
        {"4", all_but(five, 4)},  // the last position
        {"2", all_but(five, 2)},
        {"  2abc", all_but(five, 2)},
        {"+1", all_but(five, 1)},
        {"-0", all_but(five, 0)},
        {"03", all_but(five, 3)},
        {"3.9", all_but(five, 3)},
        {"1 2", all_but(five, 1)},
        {"0x3", all_but(five, 0)},
        {"5", none},  // one beyond the end
        {"34", none},
        {"-1", none},
        {"-32768", none},
        {"", none},
        {"   ", none},
        {"abc", none},
        {"+ 1", none},
        {"- 1", none},
        {"+-1", none},
        {"x1", none},
        {"65536", none},  // low 16 bits 0
        {"65538", none},  // low 16 bits 2
        {"-65535", none}, // low 16 bits 1
        {"4294967296", none},  // low 32 bits 0
        {"4294967298", none},  // low 32 bits 2
        {"2147483648", none},
        {"-2147483649", none},
        {"99999999999999999999999999", none},
        {"-99999999999999999999999999", none},
    };
    for (const Case& c : cases) {
        fill(five);
        ScriptedKeys& script = keys(std::string(c.typed) + "\r");
        udalenie();
        EXPECT_EQ(script.keys_left(), 0u) << '"' << c.typed << '"';
        EXPECT_TRUE(holds(c.left)) << '"' << c.typed << '"';
        EXPECT_TRUE(script.messages.empty()) << '"' << c.typed << '"';
    }
}

TEST_F(DeleteTest, FullTableAndRepeatedDeletions)
{
    struct Case {
        const char* what;
        std::vector<const char*> typed;  // one deletion each
        std::vector<int> left;
    };
    std::vector<int> without_0_and_34 = all_but(table_size, 0);
    without_0_and_34.pop_back();
    const Case cases[] = {
        {"the top of a full table", {"0"}, all_but(table_size, 0)},
        {"the last of a full table", {"34"}, all_but(table_size, 34)},
        {"the middle of a full table", {"17"}, all_but(table_size, 17)},
        {"beyond a full table", {"35"}, all_but(table_size, -1)},
        {"the top, then the new last", {"0", "33"}, without_0_and_34},
    };
    for (const Case& c : cases) {
        fill(table_size);
        for (const char* typed : c.typed) {
            keys(std::string(typed) + "\r");
            udalenie();
        }
        EXPECT_TRUE(holds(c.left)) << c.what;
    }

    // Down to nothing, one top entry at a time.
    fill(3);
    for (int i = 0; i < 3; ++i) {
        keys("0\r");
        udalenie();
    }
    EXPECT_TRUE(holds({}));
}

TEST_F(DeleteTest, EmptyTableAsksNothingAndDrawsNothing)
{
    initgr();
    setscr();
    setviewport(0, 100, 639, 200, 1);
    setcolor(3);
    const gfx::Surface before = screen();
    const gfx::DrawingState state = gfx::drawing_state();

    ScriptedKeys& script = keys("0\r");
    udalenie();

    EXPECT_EQ(script.keys_left(), 2u) << "no key was read";
    EXPECT_TRUE(same(before, screen()));
    EXPECT_EQ(gfx::drawing_state().viewport, state.viewport);
    EXPECT_EQ(gfx::drawing_state().colour, 3);
    EXPECT_TRUE(holds({}));
    EXPECT_EQ(std::string(str, str_size), std::string(str_size, '\0')) << "the buffer untouched";
}

// What the entry line shows after `typed` and Enter, with no Backspace: each
// character in yellow over the cyan underscore of the cursor that stood there,
// and the yellow cursor after the last.
gfx::Surface entry_line(gfx::Surface s, const std::string& typed)
{
    stamp(s, 0, 460, ">", 14);
    stamp(s, 10, 460, "_", 14);
    for (size_t k = 0; k < typed.size(); ++k) {
        const int x = 10 * static_cast<int>(k + 1);
        const char ch[2] = {typed[k], '\0'};
        stamp(s, x, 460, "_", 3);
        stamp(s, x, 460, ch, 14);
        stamp(s, x + 10, 460, "_", 14);
    }
    return s;
}

TEST_F(DeleteTest, PromptWhileWaitingThenRowsMovedUpAndTheNumberLeftOnTheEntryLine)
{
    // Two entries added, the second ending with a Backspace so that white is
    // current; then D 0: the prompt in yellow, the remaining row in the colour
    // the entry of the position left.
    const std::string adding = "NA\rApple\r\r\r\r\rNB\rBread\r\r\r\rab\b\r";
    const std::string keys_text = adding + "D0\r";
    const size_t first_position_key = adding.size() + 1;
    ScriptedKeys& script =
        run_session(keys_text, [&](ScriptedKeys& k) { k.snapshot_before_key(first_position_key); });
    ASSERT_EQ(number, 1);
    EXPECT_STREQ(list[0].name, "Bread");

    gfx::Surface asking;
    stamp(asking, 0, 420, "Enter num:", 14);
    asking = entry_line(asking, "");
    EXPECT_EQ(picture(script.snapshot(), 0, 410, 639, 479), picture(asking, 0, 410, 639, 479))
        << "while the position is typed";
    ASSERT_NE(picture(script.snapshot(), 0, 40, 639, 59).find('F'), std::string::npos)
        << "the rows in white before the deletion";

    gfx::Surface after;
    stamp(after, 0, 40, "B", 14);
    stamp(after, 70, 40, "Bread", 14);
    stamp(after, 520, 40, "a", 14);
    after = entry_line(after, "0");
    EXPECT_EQ(picture(0, 40, 639, 479), picture(after, 0, 40, 639, 479))
        << "the prompt erased, the typed position kept at row 460";
}

TEST_F(DeleteTest, NothingNamedStillRedrawsAndLeavesTheTypedTextVisible)
{
    const std::string adding = "NA\rApple\r\r\r\r\r";
    for (const char* typed : {"7", "x1", ""}) {
        reset_record_table();
        run_session(adding + "D" + typed + "\r");
        ASSERT_EQ(number, 1) << typed;
        gfx::Surface after;
        stamp(after, 0, 40, "A", 14);
        stamp(after, 70, 40, "Apple", 14);
        after = entry_line(after, typed);
        EXPECT_EQ(picture(0, 40, 639, 479), picture(after, 0, 40, 639, 479)) << '"' << typed << '"';
    }
}

TEST_F(DeleteTest, TheNextPromptIsDrawnOverWhatTheLastOneLeft)
{
    // The prompt viewport is not cleared when D asks: the "7" of the first
    // deletion is still under the second one's cursor.
    const std::string first = "NA\rApple\r\r\r\r\rD7\r";
    ScriptedKeys& script =
        run_session(first + "D0\r", [&](ScriptedKeys& k) { k.snapshot_before_key(first.size() + 1); });
    EXPECT_EQ(number, 0);
    gfx::Surface asking;
    stamp(asking, 0, 420, "Enter num:", 14);
    asking = entry_line(asking, "7");
    stamp(asking, 0, 460, ">", 14);
    stamp(asking, 10, 460, "_", 14);
    EXPECT_EQ(picture(script.snapshot(), 0, 410, 639, 479), picture(asking, 0, 410, 639, 479));
}

}  // namespace
