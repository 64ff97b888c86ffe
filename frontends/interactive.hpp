// The interactive front end: what the executable opens when it is not given
// a key script. In the native build that is the SDL window, in the browser
// build the web page, in a build without either a stand-in that says so.
#pragma once

#include "seam/frontend.hpp"

#include <memory>
#include <string>

namespace frontends {

// What the command line says about the window.
struct WindowOptions {
    bool whole_multiples = false;  // --scale=integer: the picture grows by whole multiples only
    // The accessible tree for screen readers: when the desktop's
    // accessibility is on, or as --accessible and --no-accessible say.
    enum class Accessible { desktop, on, off } accessible = Accessible::desktop;
};

// Opens it: on a real display for the window. On failure returns nothing and
// sets `reason` to why.
std::unique_ptr<gfx::Frontend> open_interactive(const WindowOptions& options, std::string& reason);

}  // namespace frontends
