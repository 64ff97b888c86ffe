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

// Ctrl with a letter a-z (either case) gives 1-26; anything else gives nothing.
KeyCodes ctrl_letter(char letter);

// Converts UTF-8 text to code page 866, one byte per character; characters
// code page 866 has no byte for are dropped, and so is malformed input.
// Writes at most `capacity` bytes to `out` and returns how many it wrote.
std::size_t text_to_cp866(std::string_view utf8, std::uint8_t* out, std::size_t capacity);

}  // namespace frontends
