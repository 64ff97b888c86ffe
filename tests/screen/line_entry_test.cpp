// Line entry: what ends up in the buffer, and what the entry line shows.
#include "record/record.hpp"
#include "graphics/graphics.hpp"
#include "graphics/test_hook.hpp"
#include "screen/line_entry.hpp"
#include "tests/support/case_names.hpp"
#include "tests/support/program_fixture.hpp"
#include "tests/support/reference.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing_support::stamp;

// What one cell of the entry line shows: texts painted in this order.
struct Layer {
    std::string text;
    std::uint8_t colour;
};
struct Cell {
    // The cell's left edge on the screen. Its row is always 460, the top of the glyphs on the
    // entry line.
    int x;
    std::vector<Layer> layers;
};

struct EntryCase {
    const char* what;
    std::string keys;
    std::string text;         // what str holds afterwards
    std::vector<Cell> cells;  // the entry line at screen row 460
    // The drawing colour enter() leaves behind: 14 in most cases, 15 when the last key before
    // Enter was a Backspace, since the white cursor was then the last thing drawn.
    int colour_left;
    size_t keys_left = 0;
};

void PrintTo(const EntryCase& c, std::ostream* out) { *out << c.what; }

// Exactly 30 characters (26 small letters and 4 capitals), the length at which typed() treats the
// line as full.
std::string thirty() { return "abcdefghijklmnopqrstuvwxyzABCD"; }

// The cells left by typing `text` without a Backspace. Character k stands at 10 * (k + 1) over the
// cursor that was there before it, repainted in colour 3. For "abc" the letters are at 10, 20 and
// 30 and the waiting cursor at 40.
std::vector<Cell> typed(const std::string& text, std::uint8_t cursor_colour = 14)
{
    std::vector<Cell> cells = {{0, {{">", 14}}}};
    for (size_t k = 0; k < text.size(); ++k)
        cells.push_back({static_cast<int>(10 * (k + 1)), {{"_", 3}, {std::string(1, text[k]), 14}}});
    if (text.size() < 30)
        cells.push_back({static_cast<int>(10 * (text.size() + 1)), {{"_", cursor_colour}}});
    else
        cells.push_back({310, {{"_", 14}}});
    return cells;
}

// Keys with a zero byte in them are built with an explicit length, or the string would end at the
// zero. In the extended-key case the pair "\0\r" is a key whose scan code is 13, so it must not
// end the line; the second "\r" does.
const EntryCase entry_cases[] = {
    {"plain text", "abc\r", "abc", typed("abc"), 14},
    {"Enter at once", "\r", "", typed(""), 14},
    {"Backspace at the first position does nothing", "\b\b\r", "", typed(""), 14},
    {"a b Backspace c: the b stays in cyan under the yellow c", "ab\bc\r", "ac",
     {{0, {{">", 14}}}, {10, {{"_", 3}, {"a", 14}}}, {20, {{"b", 3}, {"_", 3}, {"c", 14}}},
      {30, {{"_", 14}}}},
     14},
    {"Backspace last: white cursor on the cell taken back", "ab\b\r", "a",
     {{0, {{">", 14}}}, {10, {{"_", 3}, {"a", 14}}}, {20, {{"b", 3}, {"_", 15}}}, {30, {{"_", 3}}}},
     15},
    {"two Backspaces", "ab\b\b\r", "",
     {{0, {{">", 14}}}, {10, {{"a", 3}, {"_", 15}}}, {20, {{"b", 3}, {"_", 3}}}, {30, {{"_", 3}}}},
     15},
    {"control codes and 127 are ignored", "a\tb\x1b\n\x1a\x7f\x03\x01\x1f" "c\r", "abc", typed("abc"), 14},
    {"extended keys are ignored with their scan code", std::string("a\0Kb\0S\0\r\r", 9), "ab",
     typed("ab"), 14},
    {"code page 866 letters are text", "\xa0\xef\r", "\xa0\xef", typed("\xa0\xef"), 14},
    // A full line waits for Enter: nothing typed past it is stored, drawn or
    // left for whoever reads next.
    {"a full line drops further characters until Enter", thirty() + "Zx\xa0\r", thirty(),
     typed(thirty()), 14},
    {"a full line drops control codes and extended keys", thirty() + std::string("\t\0K\x1b\r", 5),
     thirty(), typed(thirty()), 14},
    {"Backspace on a full line takes the last character back", thirty() + "ZZ\bQ\r",
     thirty().substr(0, 29) + "Q",
     [] {
         // typed() of 29 characters ends with a cursor at 300. That cell is replaced by the whole
         // history of the thirtieth position: D typed, taken back, then Q typed.
         std::vector<Cell> cells = typed(thirty().substr(0, 29));
         cells.back() = {300, {{"_", 3}, {"D", 14}, {"D", 3}, {"_", 15}, {"_", 3}, {"Q", 14}}};
         cells.push_back({310, {{"_", 14}, {"_", 3}, {"_", 14}}});
         return cells;
     }(),
     14},
};

class LineEntryTest : public testing_support::ProgramTest,
                      public testing::WithParamInterface<EntryCase> {};

TEST_P(LineEntryTest, BufferAndEntryLine)
{
    const EntryCase& c = GetParam();
    // The viewport starts at row 410, so screen row 460 is row 50 within it.
    setviewport(0, 410, 639, 479, 0);
    ScriptedKeys& script = keys(c.keys);
    enter();

    EXPECT_EQ(std::string(str), c.text) << c.what;
    EXPECT_EQ(script.keys_left(), c.keys_left) << c.what;
    EXPECT_EQ(gfx::drawing_state().colour, c.colour_left) << c.what;
    EXPECT_EQ(gfx::drawing_state().viewport, (gfx::Rect{0, 410, 639, 479})) << "viewport kept";

    // The expected line is stamped layer by layer on a surface of its own; the order counts, as a
    // later text covers what it crosses.
    gfx::Surface expected;
    for (const Cell& cell : c.cells)
        for (const Layer& layer : cell.layers)
            stamp(expected, cell.x, 460, layer.text.c_str(), layer.colour);
    EXPECT_EQ(picture(0, 455, 330, 470), picture(expected, 0, 455, 330, 470)) << c.what;
    // Everything but the glyph rows 460-467 up to column 330 must still have colour 0.
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            if (y < 460 || y > 467 || x > 330) {
                ASSERT_EQ(screen().at(x, y), 0) << "nothing outside the entry line, at " << x << "," << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LineEntryTest, testing::ValuesIn(entry_cases), test_support::NamedByWhat{});

// What a front end is told of the line: every state it takes, from the empty
// line on, and nothing for keys that change nothing.
TEST_F(LineEntryTest, TellsEachStateOfTheLine)
{
    // The eight bytes are a, b, Backspace, code 1, an extended key of two bytes, c and Enter. Code
    // 1, the extended key and Enter report no state.
    setviewport(0, 410, 639, 479, 0);
    ScriptedKeys& script = keys(std::string("ab\b\x01\0Kc\r", 8));
    enter();
    EXPECT_EQ(script.typed, (std::vector<std::string>{"", "a", "ab", "a", "ac"}));

    ScriptedKeys& full = keys(thirty() + "Z\b\r");
    enter();
    // One empty line, 30 growing ones and one after the Backspace make 32.
    ASSERT_EQ(full.typed.size(), 32u);
    EXPECT_EQ(full.typed[30], thirty()) << "the dropped Z tells nothing";
    EXPECT_EQ(full.typed[31], thirty().substr(0, 29));
}

TEST_F(LineEntryTest, BufferStaysTerminatedWhateverWasThereBefore)
{
    setviewport(0, 410, 639, 479, 0);
    // One script feeds both calls: the first enter() stops at its own Enter and leaves "xy" for
    // the second.
    keys(thirty() + "\rxy\r");
    enter();
    enter();
    EXPECT_EQ(std::string(str), "xy");
    for (int i = 30; i < str_size; ++i)
        EXPECT_EQ(str[i], '\0') << i;
}

}  // namespace
