#include "frontends/sdl/window_system.hpp"

#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <cstdlib>
#include <cstring>

namespace frontends {
namespace {

bool named(const char* driver, const char* name) { return std::strcmp(driver, name) == 0; }

}  // namespace

bool user_chose_driver()
{
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver && *driver;
}

const char* display_drivers()
{
    // Wayland's library complains on standard error when it has nowhere to
    // look for a compositor; then there is none to try.
    const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool wayland_reachable = (runtime_dir && *runtime_dir) || (wayland && *wayland == '/');
    return wayland_reachable ? "x11,wayland" : "x11";
}

bool driver_shows_windows(const char* driver, bool user_chose)
{
    if (!driver || named(driver, "offscreen") || named(driver, "dummy"))
        return false;
    return user_chose || named(driver, "x11") || named(driver, "wayland");
}

bool has_window_manager(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // Wayland compositors manage windows themselves.
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return true;
    // A window manager that follows the desktop conventions says so on the root.
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* value = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &left,
                                          &value) == Success &&
                       value && count == 1;
    if (value)
        XFree(value);
    return found;
}

}  // namespace frontends
