// The tests' hook into the drawing state, in a library of its own that only
// tests link, so that the shipped program has no such entry points.
#include "graphics/test_hook.hpp"

#include "graphics/graphics_state.hpp"

namespace gfx {

const DrawingState& drawing_state() { return internal::state; }

void replace_screen_for_test(const Surface& picture) { internal::the_screen = picture; }

}  // namespace gfx
