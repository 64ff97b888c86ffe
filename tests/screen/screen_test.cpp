// The frame and the table view, pixel for pixel.
#include "record/record.hpp"
#include "graphics/graphics.hpp"
#include "graphics/test_hook.hpp"
#include "screen/screen.hpp"
#include "tests/support/program_fixture.hpp"
#include "tests/support/reference.hpp"

#include <gtest/gtest.h>


namespace {

using testing_support::entry_with;
using testing_support::EntryFields;
using testing_support::field_left;
using testing_support::fields_of;
using testing_support::stamp;
using testing_support::stamp_entry;

class ScreenTest : public testing_support::ProgramTest {
protected:
    // The first rectangle where the screen differs from `expected`, or "".
    std::string difference(const gfx::Surface& expected, gfx::Rect area = gfx::screen_rect) const
    {
        // Both bounds are inclusive. The scan goes row by row, so the mismatch reported is the
        // topmost one, and the leftmost in that row. Comparing stops there, which keeps a failure
        // to one readable line.
        for (int y = area.top; y <= area.bottom; ++y)
            for (int x = area.left; x <= area.right; ++x)
                if (screen().at(x, y) != expected.at(x, y))
                    return "first difference at " + std::to_string(x) + "," + std::to_string(y) +
                           ": " + std::to_string(screen().at(x, y)) + " instead of " +
                           std::to_string(expected.at(x, y));
        return "";
    }

    // The frame as the user must see it.
    static gfx::Surface expected_frame()
    {
        // Built with plot and stamp alone, without the program's own drawing calls, so that a
        // fault in those cannot appear on both sides of the comparison. The rule under the titles
        // is three pixels thick, rows 19 to 21, and spans the full width.
        gfx::Surface s;
        for (int y = 19; y <= 21; ++y)
            for (int x = 0; x < 640; ++x)
                s.plot(x, y, 11);
        // The two title pieces read as one line from the top-left corner.
        stamp(s, 0, 0, "Name       Godn       Garant        Proiz        Temperature.", 15);
        // The legend's second piece starts with spaces over the end of the first.
        stamp(s, 0, 10,
              "Save  Q sorting name   Y sorting godn  F sorting garant   New   Delete    eXit.", 15);
        // The column heads stand above the fields.
        const EntryFields heads = {"Num", "Name", "Godn", "Garant", "Proiz", "Temperature"};
        for (std::size_t f = 0; f < heads.size(); ++f)
            stamp(s, field_left[f], 25, heads[f], 14);
        return s;
    }
};

TEST_F(ScreenTest, FrameIsDrawnExactlyOnARedBackground)
{
    initgr();
    setscr();
    EXPECT_EQ(difference(expected_frame()), "");
    // The pixel comparison sees colour numbers only, so the red background has to be checked in
    // the palette: entry 0 is changed, while entry 1 must still be the standard one.
    EXPECT_EQ(screen().palette()[0], (gfx::Rgb{0xAA, 0x00, 0x00}));
    EXPECT_EQ(screen().palette()[1], gfx::vga_palette[1]);
}

TEST_F(ScreenTest, TitleSecondPieceBeginsAtX328)
{
    initgr();
    setscr();
    // "        Temperature." : its T is the 9th character of the second piece.
    gfx::Surface t;
    // Eight spaces of 8 pixels come before the T, so it starts at 328 + 64 = 392 and fills columns
    // 392 to 399, the range compared below.
    stamp(t, 328 + 8 * 8, 0, "T", 15);
    for (int y = 0; y < 8; ++y)
        for (int x = 392; x < 400; ++x)
            EXPECT_EQ(screen().at(x, y), t.at(x, y)) << x << "," << y;
}

TEST_F(ScreenTest, SetscrLeavesTheListViewportAndYellow)
{
    setscr();
    EXPECT_EQ(gfx::drawing_state().viewport, (gfx::Rect{0, 40, 639, 430}));
    EXPECT_TRUE(gfx::drawing_state().clip);
    EXPECT_EQ(gfx::drawing_state().colour, 14);
    EXPECT_EQ(gfx::drawing_state().thickness, 3);
}

TEST_F(ScreenTest, DrawlistDrawsEachEntryInItsColumnsInTheCurrentColour)
{
    setscr();
    list[0] = entry_with({"1", "Milk", "10d", "2w", "Dairy", "+4"});
    list[1] = entry_with({"2", "A name longer than sixteen", "1234", "123456789", "987654321", "-9"});
    list[2] = entry_with({"", "", "", "", "", ""});
    // Entry 34 is the last one drawn when number is 35, so this checks the bottom row of a long
    // list as well as the first few.
    list[34] = entry_with({"z", "last", "", "", "", ""});
    number = 35;
    // Colour 15 differs from the 14 that setscr leaves, so a drawlist that chose its own colour
    // would show in the comparison.
    setcolor(15);
    drawlist();

    gfx::Surface expected = expected_frame();
    for (int i = 0; i < number; ++i)
        stamp_entry(expected, i, fields_of(list[i]), 15);
    EXPECT_EQ(difference(expected), "");
    EXPECT_EQ(gfx::drawing_state().colour, 15) << "drawlist sets no colour";
    EXPECT_EQ(gfx::drawing_state().viewport, (gfx::Rect{0, 40, 639, 430}));
}

TEST_F(ScreenTest, DrawlistClearsOnlyTheListViewport)
{
    setscr();
    // Colour 5 is laid over the list area and beyond it on both sides, so that cleared rows and
    // untouched rows can be told apart. The viewport stays the whole screen when drawlist is
    // called: clearing just rows 40 to 430 therefore depends on drawlist itself, not on the
    // viewport it finds.
    setviewport(0, 0, 639, 479, 0);
    setcolor(5);
    for (int y = 35; y < 480; ++y)
        line(0, y, 639, y);
    drawlist();
    for (int y = 35; y < 480; ++y) {
        // Rows 40 and 430 belong to the list and must be cleared. Rows 39 and 431 are the nearest
        // ones that must keep colour 5.
        const int expected = (y >= 40 && y <= 430) ? 0 : 5;
        EXPECT_EQ(screen().at(0, y), expected) << "row " << y;
        EXPECT_EQ(screen().at(639, y), expected) << "row " << y;
    }
}

}  // namespace
