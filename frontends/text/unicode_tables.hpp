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
// singleton). Sorted by code. Below U+10000, and the few beyond it. Only
// those that can change what code page 866 gets are kept.
struct Decomposition {
    std::uint16_t code, first, second;
};
extern const Decomposition decompositions[];
extern const std::size_t decomposition_count;
struct WideDecomposition {
    std::uint32_t code, first, second;
};
extern const WideDecomposition wide_decompositions[];
extern const std::size_t wide_decomposition_count;

// The pairs NFC composes into one character: the places in decompositions
// (wide_decompositions) of the characters they make, sorted by the pair
// (first, then second).
extern const std::uint16_t compositions[];
extern const std::size_t composition_count;
extern const std::uint16_t wide_compositions[];
extern const std::size_t wide_composition_count;

// The characters of combining class 0 that are the second of a pair NFC
// composes (Hangul aside), sorted.
extern const std::uint32_t composing_starters[];
extern const std::size_t composing_starter_count;

// Canonical combining classes in runs: starts[i] >> 8 is the first character
// of run i, starts[i] & 0xFF their class, lengths[i] how many follow it.
// Sorted; every other character has class 0.
extern const std::uint32_t combining_class_starts[];
extern const std::uint8_t combining_class_lengths[];
extern const std::size_t combining_class_count;

}  // namespace frontends::unicode
