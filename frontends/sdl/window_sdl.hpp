// The SDL window as a front end; what the module's entry point opens.
#pragma once

#include "frontends/interactive.hpp"
#include "seam/frontend.hpp"

#include <memory>
#include <string>

namespace frontends {

// Opens the window on a real display. On failure returns nothing and sets
// `reason` to why.
std::unique_ptr<gfx::Frontend> open_sdl_window(const WindowOptions& options, std::string& reason);

}  // namespace frontends
