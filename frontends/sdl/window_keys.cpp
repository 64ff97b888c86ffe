#include "frontends/sdl/window_keys.hpp"

#include "frontends/keys/key_codes.hpp"

#include <optional>

namespace frontends {
namespace {

std::optional<Key> key_for(SDL_Keycode sym, Uint16 mod)
{
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return Key::Enter;
    case SDLK_BACKSPACE: return Key::Backspace;
    case SDLK_TAB: return Key::Tab;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_F1: return Key::F1;
    case SDLK_F2: return Key::F2;
    case SDLK_F3: return Key::F3;
    case SDLK_F4: return Key::F4;
    case SDLK_F5: return Key::F5;
    case SDLK_F6: return Key::F6;
    case SDLK_F7: return Key::F7;
    case SDLK_F8: return Key::F8;
    case SDLK_F9: return Key::F9;
    case SDLK_F10: return Key::F10;
    case SDLK_F11: return Key::F11;
    case SDLK_F12: return Key::F12;
    case SDLK_HOME: return Key::Home;
    case SDLK_UP: return Key::Up;
    case SDLK_PAGEUP: return Key::PageUp;
    case SDLK_LEFT: return Key::Left;
    case SDLK_RIGHT: return Key::Right;
    case SDLK_END: return Key::End;
    case SDLK_DOWN: return Key::Down;
    case SDLK_PAGEDOWN: return Key::PageDown;
    case SDLK_INSERT: return Key::Insert;
    case SDLK_DELETE: return Key::Delete;
    default: break;
    }
    // With Num Lock off the keypad digits are the cursor keys, as on a PC;
    // with it on they type digits, which come as text.
    if (mod & KMOD_NUM)
        return std::nullopt;
    switch (sym) {
    case SDLK_KP_7: return Key::Home;
    case SDLK_KP_8: return Key::Up;
    case SDLK_KP_9: return Key::PageUp;
    case SDLK_KP_4: return Key::Left;
    case SDLK_KP_6: return Key::Right;
    case SDLK_KP_1: return Key::End;
    case SDLK_KP_2: return Key::Down;
    case SDLK_KP_3: return Key::PageDown;
    case SDLK_KP_0: return Key::Insert;
    case SDLK_KP_PERIOD: return Key::Delete;
    default: return std::nullopt;
    }
}

// The letter at a key's place on a US keyboard, 0 for a place without one.
char place_letter(SDL_Scancode scancode)
{
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return static_cast<char>('a' + (scancode - SDL_SCANCODE_A));
    return 0;
}

// The first character of UTF-8 text, 0 when there is none.
char32_t first_character(const char* utf8)
{
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    if (s[0] < 0x80)
        return s[0];
    if ((s[0] & 0xE0) == 0xC0 && s[1])
        return (char32_t(s[0] & 0x1F) << 6) | (s[1] & 0x3F);
    if ((s[0] & 0xF0) == 0xE0 && s[1] && s[2])
        return (char32_t(s[0] & 0x0F) << 12) | (char32_t(s[1] & 0x3F) << 6) | (s[2] & 0x3F);
    return 0;
}

// Whether UTF-8 text is a single character.
bool one_character(const char* utf8)
{
    std::size_t length = 1;
    while (utf8[length] != '\0' && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80)
        ++length;
    return utf8[length] == '\0';
}

// Lower case for the letters a key can show (Latin and Cyrillic): enough to
// tell whether text is the key's own letter, shifted or not.
char32_t lower(char32_t c)
{
    if (c >= U'A' && c <= U'Z')
        return c + 0x20;
    if (c >= 0x410 && c <= 0x42F)
        return c + 0x20;
    if (c >= 0x400 && c <= 0x40F)
        return c + 0x50;
    return c;
}

EventKeys with(const KeyCodes& codes)
{
    EventKeys out;
    out.count = codes.count;
    for (int i = 0; i < codes.count; ++i)
        out.code[i] = codes.code[i];
    return out;
}

}  // namespace

EventKeys WindowKeys::translate(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        return key_down(event.key);
    case SDL_KEYUP:
        mod_ = event.key.keysym.mod;
        text_swallowed_ = false;
        if (event.key.keysym.scancode == pressed_place_)
            pressed_place_ = SDL_SCANCODE_UNKNOWN;
        return {};
    case SDL_TEXTINPUT:
        return text(event.text.text);
    case SDL_MOUSEBUTTONDOWN: {
        EventKeys out;
        if (event.button.button == SDL_BUTTON_MIDDLE)
            out.action = WindowAction::paste_selection;
        return out;
    }
    default:
        return {};
    }
}

EventKeys WindowKeys::key_down(const SDL_KeyboardEvent& key)
{
    const SDL_Keycode sym = key.keysym.sym;
    mod_ = key.keysym.mod;
    pressed_ = sym;
    pressed_place_ = key.keysym.scancode;
    text_swallowed_ = true;

    EventKeys out;
    if ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (mod_ & KMOD_ALT)) {
        if (!key.repeat)
            out.action = WindowAction::toggle_fullscreen;
        return out;
    }
    if ((sym == SDLK_F5 || sym == SDLK_F11) && (mod_ & KMOD_CTRL)) {
        if (!key.repeat)
            out.action = sym == SDLK_F5 ? WindowAction::screenshot : WindowAction::toggle_scale;
        return out;
    }
    // The clipboard's keys, in any layout: by the key's letter when it is
    // Latin, else by its place.
    if ((mod_ & KMOD_CTRL) && (mod_ & KMOD_SHIFT) && !(mod_ & KMOD_ALT)) {
        const char letter = sym >= SDLK_a && sym <= SDLK_z ? static_cast<char>(sym)
                                                            : place_letter(key.keysym.scancode);
        if (letter == 'c' || letter == 'v') {
            if (!key.repeat)
                out.action = letter == 'c' ? WindowAction::copy_table : WindowAction::paste_clipboard;
            return out;
        }
    }
    // Ctrl+R is the window's, whether or not it offers a session (the
    // program ignores its code anyway), in any layout as the clipboard's.
    if ((mod_ & KMOD_CTRL) && !(mod_ & (KMOD_SHIFT | KMOD_ALT))) {
        const char letter = sym >= SDLK_a && sym <= SDLK_z ? static_cast<char>(sym)
                                                            : place_letter(key.keysym.scancode);
        if (letter == 'r') {
            if (!key.repeat)
                out.action = WindowAction::bring_back;
            return out;
        }
    }
    if (sym == SDLK_INSERT && (mod_ & KMOD_SHIFT) && !(mod_ & (KMOD_CTRL | KMOD_ALT))) {
        if (!key.repeat)
            out.action = WindowAction::paste_clipboard;
        return out;
    }
    if (const std::optional<Key> k = key_for(sym, mod_))
        return with(codes_for(*k));
    if ((mod_ & KMOD_CTRL) && !(mod_ & KMOD_ALT)) {
        // The keycode of a key with a character is that character.
        const KeyCodes codes =
            ctrl_letter(static_cast<char32_t>(sym), place_letter(key.keysym.scancode));
        if (codes.count)
            return with(codes);
    }
    text_swallowed_ = false;
    return out;
}

EventKeys WindowKeys::text(const char* utf8) const
{
    if (text_swallowed_)
        return {};
    // A PC gives no characters with Ctrl, and with Alt only 0 and a scan
    // code, which the program ignores: dropping such text keeps Alt+X from
    // ending the program. Right Alt is Alt too, unless it is AltGr: then the
    // text is another character than the key's own.
    if (mod_ & (KMOD_CTRL | KMOD_LALT))
        return {};
    if ((mod_ & KMOD_RALT) && lower(first_character(utf8)) == lower(char32_t(pressed_)))
        return {};
    EventKeys out;
    out.count = static_cast<std::uint8_t>(
        text_to_cp866(utf8, out.code, sizeof out.code, out.stand_in));
    // One character of another layout's key: the queue decides whether it is
    // a command by the key's place.
    if (out.count == 1 && static_cast<unsigned char>(utf8[0]) >= 0x80 && one_character(utf8))
        out.place_letter = place_letter(pressed_place_);
    return out;
}

}  // namespace frontends
