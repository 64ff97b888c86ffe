#include "graphics/glyph_runs.hpp"

#include "graphics/font.hpp"
#include "graphics/surface.hpp"

#include <bit>
#include <cstring>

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

// Each glyph row's 8 pixels as one 64-bit word: the set ones take the
// colour under the row's mask.
void paint_glyph_run(const GlyphRun& run)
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

}  // namespace gfx
