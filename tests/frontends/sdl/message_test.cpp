// The window's message band: what it holds and where it goes.
#include "frontends/sdl/window_message.hpp"

#include "graphics/font.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace frontends {
void PrintTo(const PictureRect& r, std::ostream* os);  // in fit_test.cpp
}  // namespace frontends

namespace {

using frontends::message_background;
using frontends::message_band_height;
using frontends::message_colour;
using frontends::MessageBand;

// Whether the band shows `text` from column `left` on rows 1-8, in the
// font's glyphs, and nothing else.
void expect_band_shows(const MessageBand& band, const std::string& text, int left)
{
    for (int y = 0; y < message_band_height; ++y)
        for (int x = 0; x < gfx::screen_width; ++x) {
            const int i = (x - left) / gfx::glyph_width, row = y - 1;
            const bool inside = x >= left && i < static_cast<int>(text.size()) && row >= 0 &&
                                row < gfx::glyph_height;
            const bool lit =
                inside && (gfx::font8x8[static_cast<std::uint8_t>(text[std::size_t(i)])][row] &
                           (0x80 >> ((x - left) % gfx::glyph_width)));
            ASSERT_EQ(band[std::size_t(y) * gfx::screen_width + x],
                      lit ? message_colour : message_background)
                << "at " << x << "," << y;
        }
}

TEST(MessageBandTest, TextCentredOnTheBand)
{
    MessageBand band;
    const std::string text = "Cannot open output file. (Read-only file system)";
    frontends::draw_message_band(text, band);
    expect_band_shows(band, text, (640 - 8 * static_cast<int>(text.size())) / 2);
}

TEST(MessageBandTest, LongTextCutAtALine)
{
    MessageBand band;
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += static_cast<char>('A' + i % 26);
    frontends::draw_message_band(text, band);
    expect_band_shows(band, text.substr(0, 80), 0);
}

TEST(MessageBandTest, EmptyTextAPlainBand)
{
    MessageBand band;
    band.fill(7);
    frontends::draw_message_band("", band);
    expect_band_shows(band, "", 0);
}

struct PlaceCase {
    frontends::PictureRect picture;
    int window_height;
    bool fits;
    frontends::PictureRect rect;
};

class PlaceMessageTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceMessageTest, BelowThePictureWhereTheBorderHasRoom)
{
    const frontends::BorderPlace got =
        frontends::place_message(GetParam().picture, GetParam().window_height);
    EXPECT_EQ(got.fits, GetParam().fits);
    if (GetParam().fits) {
        EXPECT_EQ(got.rect, GetParam().rect);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, PlaceMessageTest,
    ::testing::Values(
        // 1280 x 1024 at twice: a band 20 rows tall in the 32 below.
        PlaceCase{{0, 32, 1280, 960}, 1024, true, {0, 998, 1280, 20}},
        // 1366 x 768 whole multiples: close under the picture, not lost in the bar.
        PlaceCase{{363, 144, 640, 480}, 768, true, {363, 629, 640, 10}},
        // Exactly the band's room; one row less is none.
        PlaceCase{{0, 0, 640, 480}, 490, true, {0, 480, 640, 10}},
        PlaceCase{{0, 0, 640, 480}, 489, false, {}},
        // Fit to the height: bars only at the sides.
        PlaceCase{{171, 0, 1024, 768}, 768, false, {}},
        PlaceCase{{0, 0, 0, 0}, 0, false, {}}));

}  // namespace
