// What converting text between UTF-8 and code page 866 needs from Unicode,
// generated once by tools/make_unicode_tables.py into unicode_tables.cpp, so
// that the window and the page convert alike without iconv or a locale.
#pragma once

#include <cstddef>
#include <cstdint>

namespace frontends::unicode {

// The characters of code page 866's bytes 0x80-0xFF (the lower half is ASCII).
extern const char16_t cp866_high[128];

// A canonical decomposition: `code` is `first` followed by `second` (0 for a
// singleton). Sorted by code.
struct Decomposition {
    std::uint32_t code, first, second;
};
extern const Decomposition decompositions[];
extern const std::size_t decomposition_count;

// A pair NFC composes into one character. Sorted by first, then second.
struct Composition {
    std::uint32_t first, second, composed;
};
extern const Composition compositions[];
extern const std::size_t composition_count;

// Characters first to last have the canonical combining class `value`
// (every other character has 0). Sorted.
struct CombiningClass {
    std::uint32_t first, last;
    std::uint8_t value;
};
extern const CombiningClass combining_classes[];
extern const std::size_t combining_class_count;

}  // namespace frontends::unicode
