/*
 * Scales a picture of palette indices by area averaging in floating point. The source is treated
 * as if enlarged by whole factors to at least the target size; each target pixel is then the mean
 * of the enlarged pixels it covers, weighted by the area covered. Sizes must be positive, and
 * `colours` must hold width * height entries.
 */
#include "tests/frontends/sdl/reference_scale.hpp"

#include <algorithm>
#include <cmath>

namespace testing_support {

RgbImage reference_scale(std::span<const std::uint8_t> colours, int width, int height,
                         const gfx::Palette& palette, int target_width, int target_height)
{
    // The enlarged picture: each pixel a block of kx x ky.
    const int kx = std::max(1, (target_width + width - 1) / width);
    // Rounds up: 350 rows to 480 gives (480 + 349) / 350 = 2, so 700 rows and an sy of about 1.46.
    const int ky = std::max(1, (target_height + height - 1) / height);
    const int big_width = width * kx, big_height = height * ky;
    // No enlarged copy is stored: the lookup divides back to the source pixel, and & 15 keeps the
    // index below 16.
    auto big = [&](int x, int y) -> const gfx::Rgb& {
        return palette[colours[std::size_t(y / ky) * width + x / kx] & 15];
    };
    // Target pixel (tx, ty) covers [tx * sx, (tx + 1) * sx) x [ty * sy, (ty + 1) * sy)
    // of the enlarged picture.
    const double sx = double(big_width) / target_width, sy = double(big_height) / target_height;
    RgbImage out{target_width, target_height, {}};
    out.pixels.reserve(std::size_t(target_width) * target_height);
    for (int ty = 0; ty < target_height; ++ty)
        for (int tx = 0; tx < target_width; ++tx) {
            const double x0 = tx * sx, x1 = (tx + 1) * sx, y0 = ty * sy, y1 = (ty + 1) * sy;
            double r = 0, g = 0, b = 0;
            // The test against big_height stops a y1 that rounding pushed just past the last row.
            for (int y = int(std::floor(y0)); y < int(std::ceil(y1)) && y < big_height; ++y) {
                const double wy = std::min(y1, y + 1.0) - std::max(y0, double(y));
                for (int x = int(std::floor(x0)); x < int(std::ceil(x1)) && x < big_width; ++x) {
                    const double w = wy * (std::min(x1, x + 1.0) - std::max(x0, double(x)));
                    const gfx::Rgb& c = big(x, y);
                    r += w * c.r;
                    g += w * c.g;
                    b += w * c.b;
                }
            }
            const double area = sx * sy;
            out.pixels.push_back({static_cast<std::uint8_t>(std::lround(r / area)),
                                  static_cast<std::uint8_t>(std::lround(g / area)),
                                  static_cast<std::uint8_t>(std::lround(b / area))});
        }
    return out;
}

}  // namespace testing_support
