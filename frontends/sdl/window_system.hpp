// What the desktop offers the window: which SDL video drivers count as a
// display, and whether a window manager runs.
#pragma once

#include <SDL.h>

namespace frontends {

// Whether the user named SDL's video driver (SDL_VIDEODRIVER).
bool user_chose_driver();

// The drivers to let SDL choose from when the user named none: only real
// displays, so that SDL never falls back to one that shows nothing.
const char* display_drivers();

// Whether windows on `driver` can be seen and typed into: x11 and wayland,
// and any other the user named, except those that draw into memory only.
bool driver_shows_windows(const char* driver, bool user_chose);

// Whether a window manager runs on the window's display: only one can make a
// window fullscreen.
bool has_window_manager(SDL_Window* window);

}  // namespace frontends
