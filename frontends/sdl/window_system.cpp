#include "frontends/sdl/window_system.hpp"

#include "seam/frontend.hpp"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace frontends {
namespace {

bool named(const char* driver, const char* name) { return std::strcmp(driver, name) == 0; }

constexpr char bus_variable[] = "DBUS_SESSION_BUS_ADDRESS";

// Xlib calls it when the connection broke; it must not return.
int display_io_error(Display*)
{
    display_closed();
}

// The X window whose destruction ends the program; None before it is known.
Window watched_window = None;

int report_request_error(Display* display, XErrorEvent* error)
{
    // A request on the window after another client destroyed it: the server
    // sent the window's DestroyNotify before this error, and that ends the
    // program.
    if (watched_window != None && error->resourceid == watched_window)
        return 0;
    // Said from any thread with a connection: the clipboard's have their own.
    static std::atomic<bool> told{false};
    if (!told.exchange(true)) {
        char text[160] = "";
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "catalogue: the X server refused a request (%s, request %d); going on\n",
                     text, error->request_code);
    }
    return 0;
}

bool says_destroyed(const SDL_Event& event)
{
    const SDL_SysWMmsg* message = event.type == SDL_SYSWMEVENT ? event.syswm.msg : nullptr;
    return message && message->subsystem == SDL_SYSWM_X11 &&
           message->msg.x11.event.type == DestroyNotify &&
           message->msg.x11.event.xdestroywindow.window == watched_window;
}

// Lets through every event but the window system's own, and of those only
// the one that says the window is gone.
int keep_destruction(void*, SDL_Event* event)
{
    return event->type != SDL_SYSWMEVENT || says_destroyed(*event);
}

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

NoBusAutolaunch::NoBusAutolaunch()
{
    const char* address = std::getenv(bus_variable);
    if (address && *address)
        return;
    // An address libdbus cannot connect to, at once.
    set_ = setenv(bus_variable, "disabled:", 1) == 0;
}

NoBusAutolaunch::~NoBusAutolaunch()
{
    if (set_)
        unsetenv(bus_variable);
}

void ride_out_x_request_errors() { XSetErrorHandler(report_request_error); }

void end_when_display_closes()
{
    // Xlib's own handler would print its lines and exit with status 1.
    XSetIOErrorHandler(display_io_error);
}

bool display_was_lost(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND)
        return false;
    // SDL loaded libwayland-client itself; asked through it, not linked.
    void* library = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return false;
    using GetError = int (*)(struct wl_display*);
    const auto get_error = reinterpret_cast<GetError>(dlsym(library, "wl_display_get_error"));
    const bool lost = get_error && get_error(info.info.wl.display) != 0;
    dlclose(library);
    return lost;
}

void hear_of_destruction(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    watched_window = info.info.x11.window;
    SDL_SetEventFilter(keep_destruction, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool window_was_destroyed(const SDL_Event& event) { return says_destroyed(event); }

void window_destroyed()
{
    gfx::end_at_once();
    std::fputs("catalogue: the window was closed by the display\n", stderr);
    std::fflush(stdout);
    std::exit(3);
}

std::string no_display_reason(const char* sdl_error)
{
    const char* name = std::getenv("DISPLAY");
    if (name && *name) {
        if (Display* display = XOpenDisplay(name)) {
            XCloseDisplay(display);
        } else {
            return std::string("cannot open the X display ") + name;
        }
    }
    return std::string("no X11 or Wayland display (SDL: ") + sdl_error + ")";
}

void display_closed()
{
    // What the end needs no display for (the journal's sync, --export, the
    // screenshot of the program's own picture) first: nothing of it talks
    // to the display.
    gfx::end_at_once();
    std::fputs("catalogue: the display closed\n", stderr);
    std::fflush(stdout);
    // No exit handlers: from inside Xlib, nothing may talk to the display again.
    _exit(3);
}

}  // namespace frontends
