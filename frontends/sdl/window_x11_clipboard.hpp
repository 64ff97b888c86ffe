// The clipboard and the primary selection on X11, read and owned by the
// window itself, each on an X connection of its own: SDL 2.26 takes no text
// that comes in pieces (INCR, as 1 MiB and more does), and what it owns is
// lost when the program ends. Here the text the window copied is handed to a
// clipboard manager when the program ends owning it (the CLIPBOARD_MANAGER
// and SAVE_TARGETS convention GTK and Qt follow). On Wayland SDL's own
// clipboard serves.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace frontends {

class X11Clipboard {
public:
    // Null when `window` is not on X11. Nothing is opened until the first
    // read or copy.
    static std::unique_ptr<X11Clipboard> for_window(SDL_Window* window);
    // Hands what the window owns to a clipboard manager, if one runs (within
    // a short wait), and closes the connections.
    ~X11Clipboard();
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    enum class Selection : std::uint8_t { clipboard, primary };

    // The selection's text as UTF-8, empty when nobody owns it; false with
    // `reason` when it cannot be read (too large, no answer in time), or
    // when `give_up` says so (asked every 100 ms while it waits).
    bool read(Selection which, const std::function<bool()>& give_up, std::string& text,
              std::string& reason);

    // Owns the clipboard with `text` from now on, until another client
    // takes it; false with `reason` when it cannot.
    bool copy(std::string text, std::string& reason);

private:
    explicit X11Clipboard(std::string display_name);

    class Reader;
    class Owner;
    std::string display_name_;
    std::unique_ptr<Reader> reader_;
    std::unique_ptr<Owner> owner_;
};

}  // namespace frontends
