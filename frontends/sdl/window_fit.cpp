#include "frontends/sdl/window_fit.hpp"

#include "graphics/surface.hpp"

#include <algorithm>

namespace gfx {

int whole_scale(int width, int height)
{
    return std::max(1, std::min(width / screen_width, height / screen_height));
}

PictureRect fit_picture(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {};
    int w, h;
    const int scale = std::min(width / screen_width, height / screen_height);
    if (scale >= 1) {
        w = screen_width * scale;
        h = screen_height * scale;
    } else if (width * screen_height <= height * screen_width) {
        w = width;
        h = std::max(1, width * screen_height / screen_width);
    } else {
        h = height;
        w = std::max(1, height * screen_width / screen_height);
    }
    return {(width - w) / 2, (height - h) / 2, w, h};
}

}  // namespace gfx
