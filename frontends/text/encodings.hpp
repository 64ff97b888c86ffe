// Which encoding a text that arrives as bytes is in. A spreadsheet saves
// "CSV" in whatever the computer's code page is: Windows-1251 on a Russian
// Windows, KOI8-R or code page 866 from older systems, Windows-1252 on a
// Western one, UTF-16 as "Unicode text" (with or without a byte-order mark).
// Only a byte-order mark says for sure; the rest is recognised here:
//
//   1. a byte-order mark (UTF-8, UTF-16, UTF-32) says it;
//   2. UTF-16 without one shows by its zero bytes (every other byte of
//      ASCII text is 0);
//   3. text that is valid UTF-8 is UTF-8;
//   4. otherwise each Cyrillic code page reads the high bytes as letters of
//      its own, and the one whose reading looks most like Russian (pairs of
//      letters as often as Russian words have them, no box drawing or stray
//      symbols, no words that mix Latin and Cyrillic letters, no capitals
//      inside lower-case words) is taken; Windows-1251, the commonest, unless
//      another reads clearly better; Windows-1252 when none reads as Russian.
#pragma once

#include <optional>
#include <string_view>

namespace frontends {

enum class Encoding { utf8, utf16le, utf16be, utf32le, utf32be, cp1251, koi8r, cp866, cp1252 };

// As the messages name it: "UTF-8", "UTF-16LE", "Windows-1251", "KOI8-R",
// "code page 866", "Windows-1252".
std::string_view encoding_name(Encoding encoding);

// The encoding a user names (--import-encoding): utf-8, utf-16le, utf-16be,
// cp1251, cp1252, koi8-r, cp866, in any case; nothing for another name.
std::optional<Encoding> encoding_named(std::string_view name);

// How long the byte-order mark at the start of `bytes` is, and what it says;
// nothing when there is none.
struct ByteOrderMark {
    Encoding encoding;
    std::size_t length;
};
std::optional<ByteOrderMark> byte_order_mark(std::string_view bytes);

// The encoding of `bytes`, which start after any byte-order mark: steps 2 to
// 4 above. Looks at the first 64 KiB at most.
Encoding recognise_encoding(std::string_view bytes);

// Step 4 alone: the single-byte code page `bytes` read best in.
Encoding recognise_code_page(std::string_view bytes);

// The character byte `byte` stands for in a single-byte code page (cp1251,
// koi8r, cp866, cp1252); U+FFFD for a byte the code page leaves undefined.
char32_t code_page_char(Encoding code_page, unsigned char byte);

}  // namespace frontends
