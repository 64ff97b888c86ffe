#include "graphics/glyph_runs.hpp"

#include "graphics/font.hpp"
#include "graphics/surface.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#define CATALOGUE_WIDE_GLYPH_RUNS 1
#include <immintrin.h>
#endif

namespace gfx {
namespace {

// For each 8-bit row of a glyph, the 8 pixel bytes it covers as a mask: byte
// k (in memory order) all ones when pixel k is set.
struct RowMasks {
    std::uint64_t mask[256];
    constexpr RowMasks() : mask()
    {
        for (int bits = 0; bits < 256; ++bits)
            for (int k = 0; k < 8; ++k)
                if (bits & (0x80 >> k)) {
                    const int shift = std::endian::native == std::endian::little ? 8 * k : 8 * (7 - k);
                    mask[bits] |= std::uint64_t{0xFF} << shift;
                }
    }
};
constexpr RowMasks row_masks;

}  // namespace

void paint_glyph_run_narrow(const GlyphRun& run)
{
    const std::uint64_t colour_bytes = std::uint64_t{run.colour} * 0x0101010101010101u;
    for (int k = 0; k < run.count; ++k) {
        const Glyph& glyph = font8x8[run.codes[k]];
        std::uint8_t* row = run.pixels + glyph_width * k;
        for (int r = run.first_row; r <= run.last_row; ++r, row += screen_width) {
            const std::uint64_t mask = row_masks.mask[glyph[r]];
            std::uint64_t bytes;
            std::memcpy(&bytes, row, sizeof bytes);
            bytes = (bytes & ~mask) | (colour_bytes & mask);
            std::memcpy(row, &bytes, sizeof bytes);
        }
    }
}

#ifdef CATALOGUE_WIDE_GLYPH_RUNS

bool wide_glyph_runs()
{
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return available;
}

// Four glyphs at a time: their 8-byte glyphs side by side in one register;
// for each row a byte shuffle spreads each glyph's row byte over its eight
// pixels, a test of one bit per pixel turns that into a mask, and the row's
// 32 pixels are blended with the colour under it. The last one to three
// glyphs of a run go the same way in 16 and 8 pixels, so that no pixel past
// the run is read or written.
__attribute__((target("avx2"))) void paint_glyph_run_wide(const GlyphRun& run)
{
    static_assert(std::endian::native == std::endian::little);
    // Copies: the pixels written could otherwise be `run` itself to the compiler.
    const unsigned char* const codes = run.codes;
    const int count = run.count, first = run.first_row, last = run.last_row;
    std::uint8_t* const pixels = run.pixels;
    const auto glyph = [codes](int k) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(font8x8[codes[k]].data()));
    };
    // Byte k of each 8 selects the bit of pixel k: 0x80, 0x40, ... 0x01.
    const __m256i pixel_bits = _mm256_set1_epi64x(0x0102040810204080);
    const __m256i colour = _mm256_set1_epi8(static_cast<char>(run.colour));
    // In each 128-bit half: bytes 0-7 take row first_row of the half's first
    // glyph, bytes 8-15 of its second; adding one moves to the next row.
    const __m256i first_row = _mm256_add_epi8(
        _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 8, 8, 8, 8, 8, 8, 8, 8, 0, 0, 0, 0, 0, 0, 0, 0, 8, 8,
                         8, 8, 8, 8, 8, 8),
        _mm256_set1_epi8(static_cast<char>(first)));
    const __m256i next_row = _mm256_set1_epi8(1);
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m256i glyphs =
            _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(glyph(k), glyph(k + 1))),
                                    _mm_unpacklo_epi64(glyph(k + 2), glyph(k + 3)), 1);
        std::uint8_t* out = pixels + glyph_width * k;
        __m256i row = first_row;
        for (int r = first; r <= last; ++r, out += screen_width) {
            const __m256i bits = _mm256_and_si256(_mm256_shuffle_epi8(glyphs, row), pixel_bits);
            const __m256i set = _mm256_cmpeq_epi8(bits, pixel_bits);
            auto* at = reinterpret_cast<__m256i*>(out);
            _mm256_storeu_si256(at, _mm256_blendv_epi8(_mm256_loadu_si256(at), colour, set));
            row = _mm256_add_epi8(row, next_row);
        }
    }
    // The rest: two glyphs in 16 pixels, then one in 8.
    const __m128i pixel_bits_16 = _mm256_castsi256_si128(pixel_bits);
    const __m128i colour_16 = _mm256_castsi256_si128(colour);
    const __m128i first_row_16 = _mm256_castsi256_si128(first_row);
    const __m128i next_row_16 = _mm256_castsi256_si128(next_row);
    for (; k < count; k += 2) {
        const bool pair = k + 1 < count;
        const __m128i glyphs = _mm_unpacklo_epi64(glyph(k), pair ? glyph(k + 1) : _mm_setzero_si128());
        std::uint8_t* out = pixels + glyph_width * k;
        __m128i row = first_row_16;
        for (int r = first; r <= last; ++r, out += screen_width) {
            const __m128i bits = _mm_and_si128(_mm_shuffle_epi8(glyphs, row), pixel_bits_16);
            const __m128i set = _mm_cmpeq_epi8(bits, pixel_bits_16);
            auto* at = reinterpret_cast<__m128i*>(out);
            if (pair)
                _mm_storeu_si128(at, _mm_blendv_epi8(_mm_loadu_si128(at), colour_16, set));
            else
                _mm_storel_epi64(at, _mm_blendv_epi8(_mm_loadl_epi64(at), colour_16, set));
            row = _mm_add_epi8(row, next_row_16);
        }
    }
}

#else

bool wide_glyph_runs() { return false; }
void paint_glyph_run_wide(const GlyphRun& run) { paint_glyph_run_narrow(run); }

#endif

void paint_glyph_run(const GlyphRun& run)
{
    if (wide_glyph_runs())
        paint_glyph_run_wide(run);
    else
        paint_glyph_run_narrow(run);
}

}  // namespace gfx
