// How keys of today's keyboards become the codes a PC keyboard gave the
// program: shared by the front ends that read a real keyboard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace frontends {

// The keys that give no text.
enum class Key {
    Enter, Backspace, Tab, Escape,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Home, Up, PageUp, Left, Right, End, Down, PageDown, Insert, Delete,
};

// The getch codes of one key press: one code, or 0 and the PC scan code.
struct KeyCodes {
    std::uint8_t count = 0;
    std::uint8_t code[2] = {0, 0};
};

KeyCodes codes_for(Key key);

// Ctrl with a letter key gives 1-26. The letter is the key's own character
// when that is a Latin letter (either case); otherwise, as a PC keyboard gave
// control codes by key position, the Latin letter at the key's place on a US
// keyboard (`place_letter`, 0 for a place without one). Anything else gives
// nothing.
KeyCodes ctrl_letter(char32_t key_character, char place_letter);

// Typed text (a key's text, an input method's word) and the window's
// messages in code page 866, by the table pastes and files go through
// (unicode_text.hpp): after NFC each character its own byte, else its base
// letter's (é is e), else "?"; malformed input is "?" too. Writes at most
// `capacity` bytes to `out` and returns how many it wrote. `stand_in`, when
// given, gets for each byte whether it stands for a character the code page
// lacks (a base letter or "?"): a key queue types such a byte into a prompt
// only, never as a command (š is no S).
std::size_t text_to_cp866(std::string_view utf8, std::uint8_t* out, std::size_t capacity,
                          bool* stand_in = nullptr);

}  // namespace frontends
