// For tests only (tests/architecture checks that nothing else includes it):
// the program itself changes the screen through the drawing calls alone, and
// never reads back what they keep.
#pragma once

#include "graphics/graphics.hpp"
#include "graphics/surface.hpp"

namespace gfx {

// The viewport, colour, line style and current position the drawing calls
// keep, for a test to check what a call left behind.
const DrawingState& drawing_state();

// Puts `picture` (pixels and palette) on the screen, as a test fixture does to
// start from a known picture or to keep the last one after closegraph.
void replace_screen_for_test(const Surface& picture);

}  // namespace gfx
