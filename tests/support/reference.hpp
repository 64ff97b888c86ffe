// Expected pictures, painted straight from the font's bits without the
// drawing calls: what a text in a colour at a screen position must look like.
#pragma once

#include "graphics/surface.hpp"

namespace testing_support {

// Paints the set pixels of each glyph of `text` at screen (x, y), 8 pixels a
// character, over what `s` holds.
void stamp(gfx::Surface& s, int x, int y, const char* text, std::uint8_t colour);

}  // namespace testing_support
