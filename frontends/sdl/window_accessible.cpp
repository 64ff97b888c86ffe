#include "frontends/sdl/window_accessible.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdio>

namespace frontends {
namespace {

// The module lies beside the window's own.
std::string module_path()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&module_path), &info) || !info.dli_fname)
        return accessible::module_file;
    std::string path = info.dli_fname;
    const std::size_t slash = path.rfind('/');
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
           accessible::module_file;
}

// Whether the window has the keyboard now. On X11 the server is asked: SDL
// hears of a focus it was given only at its next event after a delay, and
// none may come before the user types.
bool has_keyboard(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(info.info.x11.display, &focus, &revert);
        return focus == info.info.x11.window;
    }
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

}  // namespace

WindowAccessible::~WindowAccessible()
{
    view_.reset();
    status_.stop();
}

void WindowAccessible::frame_shown(SDL_Window* window, std::string& failure)
{
    if (decided_) {
        if (view_ && changed_)
            view_->update(texts_, changed_);
        changed_ = 0;
        return;
    }
    decided_ = true;
    if (mode_ == AccessibleMode::on) {
        load(window, failure);
    } else if (mode_ == AccessibleMode::desktop) {
        if (status_.ask())
            load(window, failure);
        else
            watching_ = true;
    }
}

void WindowAccessible::event_seen(const SDL_Event& event, SDL_Window* window, std::string& failure)
{
    if (!keeping())
        return;
    if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            tell(texts_.set_focused(true));
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            tell(texts_.set_focused(false));
            break;
        case SDL_WINDOWEVENT_MOVED:
            place_window(window);
            break;
        default:
            break;
        }
    }
    if (watching_ && status_.on_now()) {
        watching_ = false;
        load(window, failure);
    }
}

void WindowAccessible::picture(SDL_Window* window, const PictureRect& picture, int canvas_width)
{
    picture_ = picture;
    canvas_width_ = canvas_width;
    if (keeping())
        place_window(window);
}

// The window's place on the desktop, and the picture's in it: the canvas's
// pixels are the window's on X11, more of them on a scaled Wayland output.
void WindowAccessible::place_window(SDL_Window* window)
{
    accessible::Geometry at;
    SDL_GetWindowPosition(window, &at.window_x, &at.window_y);
    SDL_GetWindowSize(window, &at.window_width, &at.window_height);
    const int canvas = canvas_width_ > 0 ? canvas_width_ : at.window_width;
    const auto to_window = [&](int pixels) {
        return canvas > 0 ? pixels * at.window_width / canvas : pixels;
    };
    at.picture_x = at.window_x + to_window(picture_.x);
    at.picture_y = at.window_y + to_window(picture_.y);
    at.picture_width = to_window(picture_.width);
    at.picture_height = to_window(picture_.height);
    tell(texts_.set_geometry(at));
}

void WindowAccessible::load(SDL_Window* window, std::string& failure)
{
    status_.stop();
    texts_.set_focused(has_keyboard(window));
    place_window(window);
    // Every symbol bound now, and never unloaded: GLib's types cannot be.
    const std::string path = module_path();
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        failure = std::string("cannot load the accessibility module: ") + dlerror();
        return;
    }
    auto* open = reinterpret_cast<decltype(&catalogue_open_accessible)>(
        dlsym(module, accessible::module_entry));
    if (!open) {
        failure = std::string("the accessibility module has no entry point: ") + dlerror();
        return;
    }
    std::string reason;
    view_.reset(open(CATALOGUE_VERSION, &texts_, &reason));
    changed_ = 0;  // it has them all
    if (!view_)
        failure = reason;
}

}  // namespace frontends
