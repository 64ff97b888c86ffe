// The SDL window as a front end; what the module's entry point opens.
#pragma once

#include "graphics/frontend.hpp"

#include <memory>
#include <string>

namespace gfx {

// Opens the window on a real display. On failure returns nothing and sets
// `reason` to why.
std::unique_ptr<Frontend> open_sdl_window(std::string& reason);

}  // namespace gfx
