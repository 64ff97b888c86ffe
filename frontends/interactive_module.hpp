// What the executable and the window's module agree on: the module's one
// entry point, looked up by name once the module is loaded.
#pragma once

#include "frontends/interactive.hpp"
#include "seam/frontend.hpp"

#include <string>

// Opens the window as `options` say; `version` is the executable's, which
// the module must match. On failure returns nullptr and sets `*reason` to
// why. The caller owns the front end it returns.
extern "C" gfx::Frontend* catalogue_open_window(const char* version,
                                                const frontends::WindowOptions* options,
                                                std::string* reason);

namespace frontends {

inline constexpr char window_module_entry[] = "catalogue_open_window";
inline constexpr char window_module_file[] = "window_sdl.so";

}  // namespace frontends
