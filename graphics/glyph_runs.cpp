#include "graphics/glyph_runs.hpp"

#include "graphics/font.hpp"
#include "graphics/surface.hpp"

#include <cstring>

// The painter works on two glyphs side by side: one 16-byte load and store a
// glyph row. Painting 8 bytes at a time, the stores alone cost as much as
// the rest of a redraw. The vectors are the compiler's own (GCC's and
// Clang's vector extensions), so this one source gives SSE2 on x86-64, NEON
// on ARM and WebAssembly's SIMD, and plain integer code where there is none.
// Every helper is inlined by force: the page is built for size (-Oz), where a
// call for each shuffle and row would cost more than the painting.
#define CATALOGUE_INLINE [[gnu::always_inline]] inline

namespace gfx {
namespace {

using Bytes = std::uint8_t __attribute__((vector_size(16)));
using Words = std::uint64_t __attribute__((vector_size(16)));

// Byte shuffles that each target has as one instruction (x86's unpacks):
// taken in turn from a and b, their low or high halves' bytes, 2-byte pairs
// or 4-byte quads.
CATALOGUE_INLINE Bytes low_bytes(Bytes a, Bytes b)
{
    return __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
}
CATALOGUE_INLINE Bytes high_bytes(Bytes a, Bytes b)
{
    return __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
}
CATALOGUE_INLINE Bytes low_pairs(Bytes a, Bytes b)
{
    return __builtin_shufflevector(a, b, 0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21, 6, 7, 22, 23);
}
CATALOGUE_INLINE Bytes high_pairs(Bytes a, Bytes b)
{
    return __builtin_shufflevector(a, b, 8, 9, 24, 25, 10, 11, 26, 27, 12, 13, 28, 29, 14, 15, 30, 31);
}
CATALOGUE_INLINE Bytes low_quads(Bytes a, Bytes b)
{
    return __builtin_shufflevector(a, b, 0, 1, 2, 3, 16, 17, 18, 19, 4, 5, 6, 7, 20, 21, 22, 23);
}
CATALOGUE_INLINE Bytes high_quads(Bytes a, Bytes b)
{
    return __builtin_shufflevector(a, b, 8, 9, 10, 11, 24, 25, 26, 27, 12, 13, 14, 15, 28, 29, 30, 31);
}

// 8 bytes from memory into the low half of a vector, and back.
CATALOGUE_INLINE Bytes load_half(const std::uint8_t* from)
{
    std::uint64_t half;
    std::memcpy(&half, from, sizeof half);
    const Words words = {half, 0};
    return reinterpret_cast<Bytes>(words);
}
CATALOGUE_INLINE void store_half(std::uint8_t* to, Bytes bytes)
{
    const std::uint64_t half = reinterpret_cast<Words>(bytes)[0];
    std::memcpy(to, &half, sizeof half);
}

// The glyph of `code`: its 8 row bytes in a vector's low half. (Through a
// plain pointer: std::array's operator[] is a call at -Oz.)
CATALOGUE_INLINE Bytes glyph_rows(const Glyph* glyphs, unsigned char code)
{
    return load_half(reinterpret_cast<const std::uint8_t*>(glyphs + code));
}

// One glyph row of the pair into the pixels at `row`: `spread` holds the
// left glyph's row byte in each of its bytes 0-7, the right one's in 8-15;
// where a pixel's bit is set the pixel takes `colour`. Only the left 8
// pixels unless `right_too`.
CATALOGUE_INLINE void paint_row(std::uint8_t* row, Bytes spread, bool right_too, Bytes colour)
{
    // Byte k of each 8 holds the bit of pixel k in a row byte: 0x80, 0x40, ... 0x01.
    const Bytes pixel_bits = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01,
                              0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
    const Bytes set = reinterpret_cast<Bytes>((spread & pixel_bits) == pixel_bits);
    Bytes pixels;
    if (right_too)
        std::memcpy(&pixels, row, sizeof pixels);
    else
        pixels = load_half(row);
    pixels = (pixels & ~set) | (colour & set);
    if (right_too)
        std::memcpy(row, &pixels, sizeof pixels);
    else
        store_half(row, pixels);
}

// Row r of a pair (see paint_pair) when it lies in first to last.
CATALOGUE_INLINE void paint_row_of(int r, std::uint8_t* at, Bytes spread, bool right_too, int first,
                                   int last, Bytes colour)
{
    if (r >= first && r <= last)
        paint_row(at + (r - first) * screen_width, spread, right_too, colour);
}

// Two glyphs with row bytes `left` and `right` (each in a vector's low half)
// painted side by side, glyph rows first to last; `at` is the left glyph's
// pixel 0 of row first. For whole glyphs (first and last known at compile
// time) the rows go without a test each.
CATALOGUE_INLINE void paint_pair(std::uint8_t* at, Bytes left, Bytes right, bool right_too, int first,
                                 int last, Bytes colour)
{
    // Each step doubles every byte: the rows interleaved (L0 R0 L1 R1 ...),
    // then each byte twice, four times, eight times, until a vector holds
    // one row of both glyphs.
    const Bytes by_row = low_bytes(left, right);
    const Bytes twice_low = low_bytes(by_row, by_row), twice_high = high_bytes(by_row, by_row);
    const Bytes rows_01 = low_pairs(twice_low, twice_low), rows_23 = high_pairs(twice_low, twice_low);
    const Bytes rows_45 = low_pairs(twice_high, twice_high), rows_67 = high_pairs(twice_high, twice_high);
    paint_row_of(0, at, low_quads(rows_01, rows_01), right_too, first, last, colour);
    paint_row_of(1, at, high_quads(rows_01, rows_01), right_too, first, last, colour);
    paint_row_of(2, at, low_quads(rows_23, rows_23), right_too, first, last, colour);
    paint_row_of(3, at, high_quads(rows_23, rows_23), right_too, first, last, colour);
    paint_row_of(4, at, low_quads(rows_45, rows_45), right_too, first, last, colour);
    paint_row_of(5, at, high_quads(rows_45, rows_45), right_too, first, last, colour);
    paint_row_of(6, at, low_quads(rows_67, rows_67), right_too, first, last, colour);
    paint_row_of(7, at, high_quads(rows_67, rows_67), right_too, first, last, colour);
}

// A pair cut by the clip's top or bottom edge: rare, so one copy of the
// painting serves both widths and every set of rows.
[[gnu::noinline]] void paint_cut_pair(std::uint8_t* at, Bytes left, Bytes right, bool right_too, int first,
                                      int last, Bytes colour)
{
    paint_pair(at, left, right, right_too, first, last, colour);
}

// A pair of a run whose rows are all eight (`whole`), or cut.
template <bool whole>
CATALOGUE_INLINE void paint_run_pair(std::uint8_t* at, Bytes left, Bytes right, bool right_too, int first,
                                     int last, Bytes colour)
{
    if constexpr (whole)
        paint_pair(at, left, right, right_too, first, last, colour);
    else
        paint_cut_pair(at, left, right, right_too, first, last, colour);
}

// The run's glyphs two at a time, the last one alone; with `whole` the rows
// are all eight.
template <bool whole>
CATALOGUE_INLINE void paint_pairs(const GlyphRun& run)
{
    const int first = whole ? 0 : run.first_row, last = whole ? glyph_height - 1 : run.last_row;
    const Bytes colour = Bytes{} + run.colour;
    // Copies: to the compiler, the pixels written could be `run` itself.
    std::uint8_t* const pixels = run.pixels;
    const unsigned char* const codes = run.codes;
    const int count = run.count;
    const Glyph* const glyphs = font8x8.data();
    int k = 0;
    for (; k + 2 <= count; k += 2)
        paint_run_pair<whole>(pixels + glyph_width * k, glyph_rows(glyphs, codes[k]),
                              glyph_rows(glyphs, codes[k + 1]), true, first, last, colour);
    if (k < count)
        paint_run_pair<whole>(pixels + glyph_width * k, glyph_rows(glyphs, codes[k]), Bytes{}, false, first,
                              last, colour);
}

}  // namespace

void paint_glyph_run(const GlyphRun& run)
{
    if (run.first_row == 0 && run.last_row == glyph_height - 1)
        paint_pairs<true>(run);
    else
        paint_pairs<false>(run);
}

}  // namespace gfx
