// The window front end: the program's screen in a desktop window, keys from
// the keyboard. The only way into the code that talks to the window system.
#pragma once

#include "graphics/frontend.hpp"

#include <memory>
#include <string>

namespace gfx {

// Opens the window on a real display. On failure returns nothing and sets
// `reason` to why.
std::unique_ptr<Frontend> open_window(std::string& reason);

}  // namespace gfx
