// The screen: 640 x 480 pixels, each a colour number 0-15, shown through a
// 16-entry palette.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace gfx {

constexpr int screen_width = 640;
constexpr int screen_height = 480;
constexpr int colour_count = 16;

struct Rgb {
    std::uint8_t r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

using Palette = std::array<Rgb, colour_count>;

// The standard VGA colours 0-15.
constexpr Palette vga_palette = {{
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
}};

// An inclusive rectangle of screen pixels.
struct Rect {
    int left, top, right, bottom;
    bool empty() const { return left > right || top > bottom; }
    bool contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

constexpr Rect screen_rect = {0, 0, screen_width - 1, screen_height - 1};

constexpr Rect intersect(const Rect& a, const Rect& b)
{
    return {a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
            a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
}

class Surface {
public:
    Surface() { clear(); }

    // Every pixel colour 0, the standard palette.
    void clear();

    std::uint8_t at(int x, int y) const { return pixels_[index(x, y)]; }

    // The writers below take coordinates already clipped to the screen.
    void plot(int x, int y, std::uint8_t colour)
    {
        pixels_[index(x, y)] = colour;
        ++version_;
    }
    void fill(const Rect& r, std::uint8_t colour);

    const Palette& palette() const { return palette_; }
    void set_palette_entry(int entry, Rgb rgb)
    {
        palette_[entry] = rgb;
        ++version_;
    }

    // Row-major colour numbers, screen_width per row.
    std::span<const std::uint8_t> pixels() const { return pixels_; }
    std::span<std::uint8_t> pixels_for_writing()
    {
        ++version_;
        return pixels_;
    }

    // Grows whenever a pixel or the palette may have changed: a front end
    // compares it with the value at its last present.
    std::uint64_t version() const { return version_; }

private:
    static int index(int x, int y) { return y * screen_width + x; }

    std::array<std::uint8_t, screen_width * screen_height> pixels_;
    Palette palette_;
    std::uint64_t version_ = 0;
};

}  // namespace gfx
