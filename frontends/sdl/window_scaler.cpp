/*
 * Scales a palette image to the window's pixel format by averaging the source area that each
 * target pixel covers. PictureScaler::resize works out, for each axis, which source pixels a
 * target pixel draws on and with what weights; draw then scales the needed source rows across and
 * blends them down into target rows. Where no target pixel mixes two source pixels, draw hands
 * over to a plain copying path. resize must come before draw and again whenever a size changes,
 * since the taps, cached rows and sums are sized there.
 */
#include "frontends/sdl/window_scaler.hpp"

#include <algorithm>
#include <cstring>

namespace frontends {
namespace {

// Pixels are copied as bytes, so `at` need not be aligned for the value's type. The 2-byte case
// narrows first, which takes the low half in either byte order.
void store(std::uint8_t* at, int bytes, std::uint32_t value)
{
    switch (bytes) {
    case 4: std::memcpy(at, &value, 4); break;
    case 2: {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(at, &v, 2);
        break;
    }
    default:  // 3: the low bytes first, as SDL stores them on little-endian machines
        at[0] = static_cast<std::uint8_t>(value);
        at[1] = static_cast<std::uint8_t>(value >> 8);
        at[2] = static_cast<std::uint8_t>(value >> 16);
        break;
    }
}

}  // namespace

// Only the first row is built pixel by pixel; the others are copies of it, and the padding up to
// `pitch` is left alone. That first row is written without looking at `height`, which must
// therefore be at least 1.
void fill_pixels(std::uint8_t* at, int pitch, int width, int height, const PixelLayout& layout,
                 std::uint32_t value)
{
    const int bytes = layout.bytes_per_pixel;
    for (int x = 0; x < width; ++x)
        store(at + x * bytes, bytes, value);
    for (int y = 1; y < height; ++y)
        std::memcpy(at + y * pitch, at, std::size_t(width) * bytes);
}

void Axis::resize(int source, int target)
{
    taps.assign(static_cast<std::size_t>(std::max(target, 0)), Taps{});
    weights.clear();
    if (source <= 0 || target <= 0)
        return;
    // In units of 1/target of a source pixel, target pixel t spans
    // [t * source, (t + 1) * source) and source pixel s spans
    // [s * target, (s + 1) * target). Weights are rounded cumulatively, so
    // that each target pixel's add up to weight_one exactly.
    const long long s_len = source, t_len = target;
    for (int t = 0; t < target; ++t) {
        const long long begin = t * s_len, end = begin + s_len;
        auto share = [&](long long position) {  // of the target pixel, in weight units
            return static_cast<int>(((position - begin) * weight_one * 2 + s_len) / (2 * s_len));
        };
        Taps& tap = taps[static_cast<std::size_t>(t)];
        tap.weights_at = static_cast<int>(weights.size());
        // Starts at the source pixel under the target pixel's left edge. With source 2 and target
        // 3, target pixel 1 spans [2, 4): it takes [2, 3) from source pixel 0 and [3, 4) from
        // source pixel 1, half its weight from each.
        for (long long s = begin / t_len; s * t_len < end; ++s) {
            const long long from = std::max(begin, s * t_len), to = std::min(end, (s + 1) * t_len);
            const int weight = share(to) - share(from);
            if (weight == 0) {
                if (tap.count == 0)
                    continue;
                break;
            }
            if (tap.count == 0)
                tap.first = static_cast<int>(s);
            weights.push_back(static_cast<std::uint16_t>(weight));
            ++tap.count;
        }
    }
}

// Turns a range of source pixels into the range of target pixels that draw on it, both ends
// included. With source 2 and target 3, source pixel 0 alone gives targets 0 to 1. When nothing
// matches, the first stays above the last, so a loop over the range does nothing.
void Axis::targets_of(int first, int last, int& target_first, int& target_last) const
{
    target_first = static_cast<int>(taps.size());
    target_last = -1;
    for (int t = 0; t < static_cast<int>(taps.size()); ++t) {
        const Taps& tap = taps[static_cast<std::size_t>(t)];
        if (tap.first <= last && tap.first + tap.count - 1 >= first) {
            target_first = std::min(target_first, t);
            target_last = t;
        }
    }
}

void PictureScaler::resize(int source_width, int source_height, int target_width,
                           int target_height)
{
    columns_.resize(source_width, target_width);
    rows_.resize(source_height, target_height);
    const std::size_t channels = static_cast<std::size_t>(std::max(target_width, 0)) * 3;
    // The cached rows were scaled for the old width; -1 matches no source row, so they are not
    // used again.
    for (Across& slot : across_) {
        slot.source_row = -1;
        slot.channels.assign(channels, 0);
    }
    sums_.assign(channels, 0);
    // True for whole multiples such as 640 to 1280, but not for 640 to 960, where the middle one
    // of every three target pixels straddles two source pixels. An empty axis passes too.
    auto single = [](const Axis& axis) {
        return std::all_of(axis.taps.begin(), axis.taps.end(),
                           [](const Taps& tap) { return tap.count == 1; });
    };
    exact_ = single(columns_) && single(rows_);
}

// Returns one source row scaled across, three channels a pixel, still multiplied by weight_one so
// that rounding happens only once, in draw. The two slots are refilled in turn: as draw goes down
// the picture, neighbouring target rows that share source rows find them here. The pointer holds
// good only until its slot is refilled, so draw uses up each row before asking for the next.
const std::uint16_t* PictureScaler::scaled_row(const ColourImage& image,
                                               const gfx::Palette& palette, int source_row)
{
    for (const Across& slot : across_)
        if (slot.source_row == source_row)
            return slot.channels.data();
    Across& slot = across_[across_next_];
    across_next_ ^= 1;
    const std::uint8_t* from = image.pixels.data() + std::size_t(source_row) * image.width;
    std::uint16_t* out = slot.channels.data();
    for (const Taps& tap : columns_.taps) {
        unsigned r = 0, g = 0, b = 0;
        const std::uint16_t* weight = columns_.weights.data() + tap.weights_at;
        for (int i = 0; i < tap.count; ++i) {
            // The mask keeps the index inside the palette whatever the image byte holds.
            const gfx::Rgb& c = palette[from[tap.first + i] & (gfx::colour_count - 1)];
            r += weight[i] * c.r;
            g += weight[i] * c.g;
            b += weight[i] * c.b;
        }
        *out++ = static_cast<std::uint16_t>(r);
        *out++ = static_cast<std::uint16_t>(g);
        *out++ = static_cast<std::uint16_t>(b);
    }
    slot.source_row = source_row;
    return slot.channels.data();
}

// `first` and `last` are target rows, both included, and `target` points at row `first`, not at
// the top of the picture.
void PictureScaler::draw(const ColourImage& image, const gfx::Palette& palette,
                         const PixelLayout& layout, std::uint8_t* target, int pitch, int first,
                         int last)
{
    if (exact_) {
        draw_exact(image, palette, layout, target, pitch, first, last);
        return;
    }
    // The image may have changed since the last draw.
    for (Across& slot : across_)
        slot.source_row = -1;
    const std::size_t channels = sums_.size();
    const int bytes = layout.bytes_per_pixel;
    for (int y = first; y <= last; ++y, target += pitch) {
        const Taps& tap = rows_.taps[static_cast<std::size_t>(y)];
        const std::uint16_t* weight = rows_.weights.data() + tap.weights_at;
        std::fill(sums_.begin(), sums_.end(), 0u);
        for (int i = 0; i < tap.count; ++i) {
            const std::uint16_t* across = scaled_row(image, palette, tap.first + i);
            for (std::size_t c = 0; c < channels; ++c)
                sums_[c] += weight[i] * std::uint32_t(across[c]);
        }
        // The sums carry a weight from each axis, hence the double shift. Adding half rounds to
        // nearest: equal parts of 255 and 0 make 127.5, stored as 128.
        constexpr std::uint32_t half = weight_one * weight_one / 2;
        constexpr int shift = 2 * weight_bits;
        std::uint8_t* out = target;
        for (std::size_t c = 0; c < channels; c += 3, out += bytes)
            store(out, bytes,
                  layout.pack((sums_[c] + half) >> shift, (sums_[c + 1] + half) >> shift,
                              (sums_[c + 2] + half) >> shift));
    }
}

// Whole multiples: each target row is a source row with every pixel repeated,
// and the rows of one source row are copies.
void PictureScaler::draw_exact(const ColourImage& image, const gfx::Palette& palette,
                               const PixelLayout& layout, std::uint8_t* target, int pitch,
                               int first, int last)
{
    // Each palette colour is packed once per call, so a changed palette takes effect at the next
    // draw.
    std::uint32_t value[gfx::colour_count];
    for (int i = 0; i < gfx::colour_count; ++i)
        value[i] = layout.pack(palette[i].r, palette[i].g, palette[i].b);
    const int bytes = layout.bytes_per_pixel;
    const std::size_t row_bytes = columns_.taps.size() * std::size_t(bytes);
    int previous = -1;
    for (int y = first; y <= last; ++y, target += pitch) {
        const int source_row = rows_.taps[static_cast<std::size_t>(y)].first;
        if (source_row == previous) {
            // The row above is there to copy because `previous` starts at -1, which makes the
            // first row of each call be built in full.
            std::memcpy(target, target - pitch, row_bytes);
            continue;
        }
        previous = source_row;
        const std::uint8_t* from = image.pixels.data() + std::size_t(source_row) * image.width;
        std::uint8_t* out = target;
        for (const Taps& tap : columns_.taps) {
            store(out, bytes, value[from[tap.first] & (gfx::colour_count - 1)]);
            out += bytes;
        }
    }
}

}  // namespace frontends
