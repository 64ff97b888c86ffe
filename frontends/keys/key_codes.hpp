// How keys of today's keyboards become the codes a PC keyboard gave the
// program: shared by the front ends that read a real keyboard.
#pragma once

#include <iconv.h>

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

// Converts UTF-8 text to code page 866, one byte per character; characters
// code page 866 has no byte for are dropped, and so is malformed input.
// Writes at most `capacity` bytes to `out` and returns how many it wrote.
// Uses one Cp866Text for the whole program.
std::size_t text_to_cp866(std::string_view utf8, std::uint8_t* out, std::size_t capacity);

// The conversion behind text_to_cp866. Where the C library cannot convert to
// code page 866, ASCII still comes through as it is (it is the same in code
// page 866), and the first character lost tells the user, once.
class Cp866Text {
public:
    // `open` is iconv_open, or a test's stand-in that fails.
    using Open = iconv_t (*)(const char* to, const char* from);
    explicit Cp866Text(Open open = iconv_open);
    ~Cp866Text();
    Cp866Text(const Cp866Text&) = delete;
    Cp866Text& operator=(const Cp866Text&) = delete;

    std::size_t convert(std::string_view utf8, std::uint8_t* out, std::size_t capacity);

private:
    void tell_lost();

    iconv_t cd_;
    int open_error_ = 0;  // errno of the failed open
    bool told_ = false;
};

}  // namespace frontends
