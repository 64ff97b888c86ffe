#include "frontends/sdl/window_fit.hpp"

#include "graphics/surface.hpp"

#include <algorithm>

namespace frontends {

int whole_scale(int width, int height)
{
    return std::max(1, std::min(width / gfx::screen_width, height / gfx::screen_height));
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
        w = width;
        h = std::max(1, width * gfx::screen_height / gfx::screen_width);
    } else {
        h = height;
        w = std::max(1, height * gfx::screen_width / gfx::screen_height);
    }
    return {(width - w) / 2, (height - h) / 2, w, h};
}

}  // namespace frontends
