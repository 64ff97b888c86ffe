// How the window's keyboard events become the program's key codes. Pure: it
// only reads the events it is given, so it runs without a window.
//
// Text comes from text-input events and every other key from key-down events,
// never both for one key press: a key press that gave codes (or a window
// action) swallows the text that follows it. A middle click pastes.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace frontends {

// What a key press asks of the window itself rather than of the program.
enum class WindowAction : std::uint8_t {
    none,
    toggle_fullscreen,  // Alt+Enter
    screenshot,         // Ctrl+F5
    toggle_scale,       // Ctrl+F11: fit or whole multiples
    copy_table,         // Ctrl+Shift+C: the table to the clipboard
    paste_clipboard,    // Ctrl+Shift+V, Shift+Insert
    paste_selection,    // a middle click: the primary selection
    bring_back,         // Ctrl+R: the last session, while the window offers it
};

// At most one code per character of a text event.
constexpr int max_event_codes = SDL_TEXTINPUTEVENT_TEXT_SIZE;

struct EventKeys {
    WindowAction action = WindowAction::none;
    std::uint8_t count = 0;
    std::uint8_t code[max_event_codes] = {};
    // For one code of a key whose text is not ASCII: the lower-case letter
    // at the key's place on a US keyboard ('n' for т), else 0.
    char place_letter = 0;
    // For each code: it stands for a character code page 866 lacks (its
    // base letter or "?"), which the key queue types into a prompt only.
    bool stand_in[max_event_codes] = {};
};

class WindowKeys {
public:
    // Translates one event in the order the window delivered it; events other
    // than key and text events give nothing.
    EventKeys translate(const SDL_Event& event);

private:
    EventKeys key_down(const SDL_KeyboardEvent& key);
    EventKeys text(const char* utf8) const;

    Uint16 mod_ = KMOD_NONE;                // modifiers as of the latest key event
    SDL_Keycode pressed_ = SDLK_UNKNOWN;    // the key the next text comes from
    SDL_Scancode pressed_place_ = SDL_SCANCODE_UNKNOWN;  // where that key is, while held
    bool text_swallowed_ = false;           // that key already gave codes
};

}  // namespace frontends
