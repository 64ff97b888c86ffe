#include "graphics/surface.hpp"

#include <algorithm>
#include <cstring>

namespace gfx {

Rect intersect(const Rect& a, const Rect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

void Surface::clear()
{
    pixels_.fill(0);
    palette_ = vga_palette;
    ++version_;
}

void Surface::fill(const Rect& r, std::uint8_t colour)
{
    const int width = r.right - r.left + 1;
    for (int y = r.top; y <= r.bottom; ++y)
        std::memset(&pixels_[index(r.left, y)], colour, width);
    ++version_;
}


}  // namespace gfx
