// For tests only (tests/architecture checks that nothing else includes it):
// the program itself changes the screen through the drawing calls alone.
#pragma once

#include "graphics/surface.hpp"

namespace gfx {

// Puts `picture` (pixels and palette) on the screen, as a test fixture does to
// start from a known picture or to keep the last one after closegraph.
void replace_screen_for_test(const Surface& picture);

}  // namespace gfx
