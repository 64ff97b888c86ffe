// The window module's entry point (see frontends/interactive_module.hpp).
#include "frontends/interactive_module.hpp"
#include "frontends/sdl/window_sdl.hpp"

#include <cstring>

extern "C" __attribute__((visibility("default"))) gfx::Frontend*
catalogue_open_window(const char* version, const frontends::WindowOptions* options,
                      std::string* reason)
{
    // A module from another build may not lay out the front end alike.
    if (std::strcmp(version, CATALOGUE_VERSION) != 0) {
        *reason = std::string("the window module is version ") + CATALOGUE_VERSION + ", not " + version;
        return nullptr;
    }
    return frontends::open_sdl_window(*options, *reason).release();
}
