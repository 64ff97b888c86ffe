// The window's scaling done the slow, literal way, to check the scaler and
// the window against: the picture drawn nearest-neighbour at the next whole
// multiple of each side, then averaged down to the size asked, each
// enlarged pixel weighted by how much of the target pixel it covers
// (in doubles).
#pragma once

#include "graphics/surface.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace testing_support {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<gfx::Rgb> pixels;
    const gfx::Rgb& at(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

// `colours` holds `width` x `height` colour numbers shown through `palette`.
RgbImage reference_scale(std::span<const std::uint8_t> colours, int width, int height,
                         const gfx::Palette& palette, int target_width, int target_height);

}  // namespace testing_support
