/*
 * Uses whole-number arithmetic to choose the window's opening size and, for a given drawing area,
 * the picture's centred rectangle.
 */
#include "frontends/sdl/window_fit.hpp"

#include "graphics/surface.hpp"

#include <algorithm>

namespace frontends {

WindowSize opening_size(int area_width, int area_height, int frame_width, int frame_height,
                        ScaleMode mode)
{
    // In halves of the screen's size, so that both steps are whole numbers.
    const int step = mode == ScaleMode::fit ? 1 : 2;
    const int free_width = std::max(0, area_width - frame_width);
    const int free_height = std::max(0, area_height - frame_height);
    // A free area of 1600 x 800 allows 5 halves across and 3 down: fit opens at 960 x 720, while
    // integer rounds 3 down to 2 and opens at 640 x 480.
    const int halves = std::min(2 * free_width / gfx::screen_width,
                                2 * free_height / gfx::screen_height);
    const int scale = std::max(2, halves / step * step);
    return {gfx::screen_width * scale / 2, gfx::screen_height * scale / 2};
}

PictureRect fit_picture(int width, int height, ScaleMode mode)
{
    if (width <= 0 || height <= 0)
        return {};
    int w, h;
    const int scale = std::min(width / gfx::screen_width, height / gfx::screen_height);
    if (mode == ScaleMode::integer && scale >= 1) {
        w = gfx::screen_width * scale;
        h = gfx::screen_height * scale;
    } else if (width * gfx::screen_height <= height * gfx::screen_width) {
        // The width is the limit here: an area of 1000 x 900 gives a picture of 1000 x 750 at y
        // 75.
        w = width;
        h = std::max(1, width * gfx::screen_height / gfx::screen_width);
    } else {
        h = height;
        w = std::max(1, height * gfx::screen_width / gfx::screen_height);
    }
    return {(width - w) / 2, (height - h) / 2, w, h};
}

}  // namespace frontends
