// The 8 x 8 VGA font for the 256 codes of code page 866.
#pragma once

#include <array>
#include <cstdint>

namespace gfx {

constexpr int glyph_width = 8;
constexpr int glyph_height = 8;

// One row per byte, top row first; the most significant bit is the leftmost pixel.
using Glyph = std::array<std::uint8_t, glyph_height>;
using GlyphTable = std::array<Glyph, 256>;

extern const GlyphTable font8x8;  // generated at build time from the console font

}  // namespace gfx
