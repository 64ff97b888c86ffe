/*
 * Overwrites pixels in runs of bytes, counting each call as one change of version.
 */
#include "graphics/surface.hpp"

#include <algorithm>
#include <cstring>

namespace gfx {

void Surface::clear()
{
    pixels_.fill(0);
    palette_ = vga_palette;
    // Counts on from the old value; a reset could match a front end's last present and hide the
    // change.
    ++version_;
}

void Surface::fill(const Rect& r, std::uint8_t colour)
{
    // Both edges count: 0 to 639 gives 640. A negative width would become a huge size.
    const int width = r.right - r.left + 1;
    if (width == screen_width)  // whole rows lie back to back
        std::memset(&pixels_[index(0, r.top)], colour, std::size_t{screen_width} * (r.bottom - r.top + 1));
    else
        for (int y = r.top; y <= r.bottom; ++y)
            std::memset(&pixels_[index(r.left, y)], colour, width);
    ++version_;
}


}  // namespace gfx
