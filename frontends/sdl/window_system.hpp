// What the desktop offers the window: which SDL video drivers count as a
// display, whether a window manager runs, and what happens when the display
// goes away.
#pragma once

#include <SDL.h>

#include <string>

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

// While it lives, a session bus that is not there is not started either:
// without DBUS_SESSION_BUS_ADDRESS, libdbus would fork dbus-launch for a new
// bus that no input method or desktop service is on. Set around SDL_Init.
class NoBusAutolaunch {
public:
    NoBusAutolaunch();
    ~NoBusAutolaunch();
    NoBusAutolaunch(const NoBusAutolaunch&) = delete;
    NoBusAutolaunch& operator=(const NoBusAutolaunch&) = delete;

private:
    bool set_ = false;
};

// From now on, losing the X display ends the program: display_closed().
void end_when_display_closes();

// From now on, an X request the server refuses (one on a window that went
// away in the meantime, say) is said once on standard error and the program
// goes on: Xlib's own handler would end it with status 1. Set before SDL
// starts, so that SDL's own handler hands the errors on to this one.
void ride_out_x_request_errors();

// Whether the window's display connection broke (SDL then says SDL_QUIT):
// told on native Wayland; on X11 the end came before.
bool display_was_lost(SDL_Window* window);

// The ending work that needs no display (gfx::end_at_once), then
// "catalogue: the display closed" on standard error; exit status 3.
[[noreturn]] void display_closed();

// From now on, `window` destroyed under the program (by another X client:
// `xdotool windowclose`) comes as an SDL_SYSWMEVENT that
// window_was_destroyed() tells; no other window system event is queued as
// one. On X11; elsewhere nobody but the program destroys its window.
void hear_of_destruction(SDL_Window* window);
bool window_was_destroyed(const SDL_Event& event);

// The ending work that needs no display (gfx::end_at_once), then
// "catalogue: the window was closed by the display" on standard error; exit
// status 3. Without the window nothing can be typed or shown any more.
[[noreturn]] void window_destroyed();

// Why SDL found no display when the user named no driver: the X display
// DISPLAY names, when it cannot be opened ("cannot open the X display :5"),
// else SDL's own words.
std::string no_display_reason(const char* sdl_error);

}  // namespace frontends
