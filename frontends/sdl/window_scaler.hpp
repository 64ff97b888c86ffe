// Our own scaler for the window's picture: colour numbers in, pixels of the
// window's own format out, at any size.
//
// Each target pixel is the average of the source pixels under it, each
// weighted by the share of the target pixel it covers. Growing, that is the
// picture drawn nearest-neighbour at the next whole multiple and then
// smoothed down to the size asked: every source pixel a sharp block, with at
// most one soft pixel between two of them; at a whole multiple it is exactly
// nearest-neighbour. Shrinking, it is the smooth average of the whole picture:
// no row or column is ever dropped.
//
// Pure: it knows nothing of SDL, and only writes the memory it is given.
#pragma once

#include "graphics/surface.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace frontends {

// Where the 8-bit channels go in a pixel of 2, 3 or 4 bytes (little-endian
// values, as SDL's pixel formats describe them).
struct PixelLayout {
    int bytes_per_pixel = 4;
    int red_shift = 16, green_shift = 8, blue_shift = 0;
    int red_loss = 0, green_loss = 0, blue_loss = 0;  // low bits dropped
    std::uint32_t alpha_mask = 0;                      // set in every pixel

    std::uint32_t pack(unsigned r, unsigned g, unsigned b) const
    {
        return ((r >> red_loss) << red_shift) | ((g >> green_loss) << green_shift) |
               ((b >> blue_loss) << blue_shift) | alpha_mask;
    }
};

// The source pixels one target pixel (or row) covers, along one axis.
struct Taps {
    int first = 0;           // the first source pixel
    int count = 0;           // how many from there
    int weights_at = 0;      // where their weights start in Axis::weights
};

// One axis of a scaling: `source` pixels onto `target` pixels.
struct Axis {
    std::vector<Taps> taps;               // per target pixel
    std::vector<std::uint16_t> weights;   // each target pixel's add up to weight_one
    void resize(int source, int target);
    // The target pixels that some source pixel in [first, last] reaches.
    void targets_of(int first, int last, int& target_first, int& target_last) const;
};

constexpr int weight_bits = 8;
constexpr std::uint32_t weight_one = 1u << weight_bits;

// An image of colour numbers to be drawn: `width` per row, `height` rows.
struct ColourImage {
    std::span<const std::uint8_t> pixels;
    int width = 0, height = 0;
};

// Fills `width` x `height` pixels from `at` (`pitch` bytes a row) with `value`.
void fill_pixels(std::uint8_t* at, int pitch, int width, int height, const PixelLayout& layout,
                 std::uint32_t value);

class PictureScaler {
public:
    // Scales `source_width` x `source_height` onto `target_width` x `target_height`.
    void resize(int source_width, int source_height, int target_width, int target_height);

    // The target rows that source rows [first, last] reach.
    void target_rows(int first, int last, int& target_first, int& target_last) const
    {
        rows_.targets_of(first, last, target_first, target_last);
    }

    // Draws target rows [first, last] of `image` through `palette` into
    // `target` (the first target row's first pixel; `pitch` bytes a row).
    void draw(const ColourImage& image, const gfx::Palette& palette, const PixelLayout& layout,
              std::uint8_t* target, int pitch, int first, int last);

private:
    const std::uint16_t* scaled_row(const ColourImage& image, const gfx::Palette& palette,
                                    int source_row);
    void draw_exact(const ColourImage& image, const gfx::Palette& palette,
                    const PixelLayout& layout, std::uint8_t* target, int pitch, int first,
                    int last);

    Axis columns_, rows_;
    bool exact_ = false;  // one source pixel per target pixel: a whole multiple
    // Source rows scaled across, the two latest: 3 channels of target_width
    // pixels each, times weight_one.
    struct Across {
        int source_row = -1;
        std::vector<std::uint16_t> channels;
    };
    Across across_[2];
    int across_next_ = 0;              // the slot to fill next
    std::vector<std::uint32_t> sums_;  // one target row, 3 channels, before dividing
};

}  // namespace frontends
