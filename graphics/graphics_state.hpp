// The screen and the state the drawing calls keep, for graphics.cpp and the
// tests' hook (graphics/test_hook.cpp) alone: the program changes the screen
// through the drawing calls and never reads their state back.
#pragma once

#include "graphics/graphics.hpp"
#include "graphics/surface.hpp"

namespace gfx::internal {

extern Surface the_screen;
extern DrawingState state;

}  // namespace gfx::internal
