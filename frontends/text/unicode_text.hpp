// Text between UTF-8 and code page 866 without iconv: what a paste, a file
// import and the table's text form need, the same in the window and the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace frontends {

// The text as the rows are read from it: a leading byte-order mark removed
// (UTF-16 after one of its marks, as spreadsheets save "Unicode text", read
// as such),
// CR LF and a lone CR made LF, NUL and every other control character but TAB
// and LF removed, and each byte that is no part of valid UTF-8 made U+FFFD
// (which becomes "?" in code page 866).
std::string clean_utf8(std::string_view text);

// Unicode's normalization form C of valid UTF-8 (clean_utf8's output).
std::string nfc(std::string_view utf8);

// The code page 866 byte of a character: its own, else that of its base
// letter (é is e, Ö is O), else '?'. `replaced` tells which.
std::uint8_t cp866_byte(char32_t character, bool& replaced);

// Normalized UTF-8 into code page 866, a byte a character, at most
// `max_characters` of them; `replaced` counts the characters that became "?".
std::string to_cp866(std::string_view utf8, std::size_t max_characters, std::size_t& replaced);

// Appends a code page 866 byte as UTF-8.
void append_cp866_as_utf8(std::uint8_t byte, std::string& out);

// Reads the character at `at` of valid UTF-8 and moves past it.
char32_t next_character(std::string_view utf8, std::size_t& at);
void append_utf8(char32_t character, std::string& out);

}  // namespace frontends
