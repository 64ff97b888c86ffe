/*
 * Draws the message as colour indices into a band at the screen's own scale, and separately works
 * out where that band goes at the picture's scale.
 */
#include "frontends/sdl/window_message.hpp"

#include "graphics/font.hpp"
#include "graphics/glyph_runs.hpp"

#include <algorithm>

namespace frontends {

void draw_message_band(std::string_view cp866, MessageBand& band)
{
    band.fill(message_background);
    constexpr int columns = gfx::screen_width / gfx::glyph_width;
    const int count = std::min<int>(static_cast<int>(cp866.size()), columns);
    // As count is capped at a full line, left is never negative and the run stays inside its row.
    const int left = (gfx::screen_width - count * gfx::glyph_width) / 2;
    constexpr int top = (message_band_height - gfx::glyph_height) / 2;
    gfx::paint_glyph_run({band.data() + top * gfx::screen_width + left,
                          reinterpret_cast<const unsigned char*>(cp866.data()), count, 0,
                          gfx::glyph_height - 1, message_colour});
}

BorderPlace place_message(const PictureRect& picture, int window_height)
{
    if (picture.height <= 0)
        return {};
    // Rounded to the nearest pixel: a picture 700 tall gives 14.58, so 15.
    const int band_height =
        (message_band_height * picture.height + gfx::screen_height / 2) / gfx::screen_height;
    const int border_top = picture.y + picture.height;
    const int border = window_height - border_top;
    if (band_height < 1 || border < band_height)
        return {};
    // Close under the picture, as a status line: half a band's gap at most.
    const int gap = std::min((border - band_height) / 2, band_height / 2);
    // A picture 720 tall centred in a window of 800 leaves a border of 40 from y 760; the band is
    // 15 tall, the gap 7, and it starts at y 767.
    return {true, {picture.x, border_top + gap, picture.width, band_height}};
}

}  // namespace frontends
