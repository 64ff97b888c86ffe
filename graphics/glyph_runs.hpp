// The inner routine of text drawing: painting a run of whole glyphs, side by
// side, into the screen's pixels, two glyphs' rows (16 pixels) at a time.
#pragma once

#include <cstdint>

namespace gfx {

// `count` glyphs with codes `codes`, glyph k's top-left pixel at
// pixels + 8 * k (rows screen_width apart), glyph rows first_row to
// last_row; every pixel lies on the screen. Set pixels take `colour`, the
// others keep theirs.
struct GlyphRun {
    std::uint8_t* pixels;  // the first glyph's pixel 0 of row first_row
    const unsigned char* codes;
    int count;
    int first_row, last_row;
    std::uint8_t colour;
};

void paint_glyph_run(const GlyphRun& run);

}  // namespace gfx
