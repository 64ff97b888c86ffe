// The window's own line for the program's latest message: a band of the
// program's colours, as wide as the screen and as tall as its title line,
// drawn by the window beside or over the picture, never into the program's
// screen.
#pragma once

#include "frontends/sdl/window_fit.hpp"
#include "graphics/surface.hpp"

#include <array>
#include <cstdint>
#include <string_view>

namespace frontends {

// Rows 0-9: the title line with the gap under it, far from the prompt rows
// (410-479) where the user types.
constexpr int message_band_height = 10;
using MessageBand = std::array<std::uint8_t, gfx::screen_width * message_band_height>;

constexpr std::uint8_t message_background = 1;  // blue
constexpr std::uint8_t message_colour = 15;     // white

// The band with `cp866` written across its middle in the 8 x 8 font,
// centred; what does not fit on the 80 characters of a line is cut.
void draw_message_band(std::string_view cp866, MessageBand& band);

// Where the band goes with `picture` placed in a window `window_height`
// tall: in the border below the picture where that is as tall as the band
// at the picture's scale (`fits`, and the rectangle in window pixels), else
// over the picture's top rows.
struct BorderPlace {
    bool fits = false;
    PictureRect rect;
};
BorderPlace place_message(const PictureRect& picture, int window_height);

}  // namespace frontends
