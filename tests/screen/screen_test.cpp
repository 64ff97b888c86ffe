// The frame and the table view, pixel for pixel.
#include "record/record.hpp"
#include "graphics/graphics.hpp"
#include "screen/screen.hpp"
#include "tests/support/program_fixture.hpp"
#include "tests/support/reference.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using testing_support::stamp;

class ScreenTest : public testing_support::ProgramTest {
protected:
    // The first rectangle where the screen differs from `expected`, or "".
    std::string difference(const gfx::Surface& expected, gfx::Rect area = gfx::screen_rect) const
    {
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
        gfx::Surface s;
        for (int y = 19; y <= 21; ++y)
            for (int x = 0; x < 640; ++x)
                s.plot(x, y, 11);
        // The two title pieces read as one line from the top-left corner.
        stamp(s, 0, 0, "Name       Godn       Garant        Proiz        Temperature.", 15);
        // The legend's second piece starts with spaces over the end of the first.
        stamp(s, 0, 10,
              "Save  Q sorting name   Y sorting godn  F sorting garant   New   Delete    eXit.", 15);
        stamp(s, 0, 25, "Num", 14);
        stamp(s, 70, 25, "Name", 14);
        stamp(s, 200, 25, "Godn", 14);
        stamp(s, 320, 25, "Garant", 14);
        stamp(s, 420, 25, "Proiz", 14);
        stamp(s, 520, 25, "Temperature", 14);
        return s;
    }

    static void put(int slot, const char* num, const char* name, const char* godn,
                    const char* garant, const char* proiz, const char* temper)
    {
        std::strcpy(list[slot].num, num);
        std::strcpy(list[slot].name, name);
        std::strcpy(list[slot].godn, godn);
        std::strcpy(list[slot].garant, garant);
        std::strcpy(list[slot].proiz, proiz);
        std::strcpy(list[slot].temper, temper);
    }
};

TEST_F(ScreenTest, FrameIsDrawnExactlyOnARedBackground)
{
    initgr();
    setscr();
    EXPECT_EQ(difference(expected_frame()), "");
    EXPECT_EQ(screen().palette()[0], (gfx::Rgb{0xAA, 0x00, 0x00}));
    EXPECT_EQ(screen().palette()[1], gfx::vga_palette[1]);
}

TEST_F(ScreenTest, TitleSecondPieceBeginsAtX328)
{
    initgr();
    setscr();
    // "        Temperature." : its T is the 9th character of the second piece.
    gfx::Surface t;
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
    put(0, "1", "Milk", "10d", "2w", "Dairy", "+4");
    put(1, "2", "A name longer than sixteen", "1234", "123456789", "987654321", "-9");
    put(2, "", "", "", "", "", "");
    put(34, "z", "last", "", "", "", "");
    number = 35;
    setcolor(15);
    drawlist();

    gfx::Surface expected = expected_frame();
    const int xs[] = {0, 70, 200, 320, 420, 520};
    for (int i = 0; i < number; ++i) {
        const char* fields[] = {list[i].num,    list[i].name,  list[i].godn,
                                list[i].garant, list[i].proiz, list[i].temper};
        for (int f = 0; f < 6; ++f)
            stamp(expected, xs[f], 40 + 10 * i, fields[f], 15);
    }
    EXPECT_EQ(difference(expected), "");
    EXPECT_EQ(gfx::drawing_state().colour, 15) << "drawlist sets no colour";
    EXPECT_EQ(gfx::drawing_state().viewport, (gfx::Rect{0, 40, 639, 430}));
}

TEST_F(ScreenTest, DrawlistClearsOnlyTheListViewport)
{
    setscr();
    setviewport(0, 0, 639, 479, 0);
    setcolor(5);
    for (int y = 35; y < 480; ++y)
        line(0, y, 639, y);
    drawlist();
    for (int y = 35; y < 480; ++y) {
        const int expected = (y >= 40 && y <= 430) ? 0 : 5;
        EXPECT_EQ(screen().at(0, y), expected) << "row " << y;
        EXPECT_EQ(screen().at(639, y), expected) << "row " << y;
    }
}

}  // namespace
