// Text between UTF-8 and code page 866 without iconv: what typed text, the
// window's messages, a paste, a file import and the table's text form need,
// the same in the window and the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace frontends {

// Unicode's normalization form C of valid UTF-8, and
// of code points in place. Time and memory grow linearly with the text, also
// for a long run of combining marks.
std::string nfc(std::string_view utf8);
void nfc_in_place(std::u32string& text);

// The code page 866 byte of a character: its own, else that of its base
// letter (é is e, Ö is O), else '?'. `replaced` tells which.
std::uint8_t cp866_byte(char32_t character, bool& replaced);

// Normalized UTF-8 into code page 866, a byte a character, at most
// `max_characters` of them; `replaced` counts the characters that became "?".
std::string to_cp866(std::string_view utf8, std::size_t max_characters, std::size_t& replaced);

// Appends a code page 866 byte as UTF-8.
void append_cp866_as_utf8(std::uint8_t byte, std::string& out);

// Whether a character is a C0 or C1 control (TAB and LF among them).
bool is_control(char32_t character);

// Whether NFC never joins `character` to the one before it (a starter that
// is the second of no pair): such a character begins one of NFC's output,
// and the marks after it are its own.
bool begins_a_character(char32_t character);

// What the bytes `s[0..n)` are in UTF-8: a whole character (its length, n),
// the start of one still to come (0), or no part of one (-1).
int utf8_state(const unsigned char* s, std::size_t n);

// Reads the character at `at` of valid UTF-8 and moves past it.
char32_t next_character(std::string_view utf8, std::size_t& at);
void append_utf8(char32_t character, std::string& out);

}  // namespace frontends
