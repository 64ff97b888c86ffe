// Reads a PNG back for checking: header facts, palette and pixel values.
#pragma once

#include "graphics/surface.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct PngImage {
    int width = 0, height = 0;
    int colour_type = -1, bit_depth = 0;
    std::vector<gfx::Rgb> palette;
    std::vector<std::uint8_t> pixels;  // one value per pixel, row-major
    std::uint8_t at(int x, int y) const { return pixels[y * width + x]; }
};

// Throws std::runtime_error when the file cannot be read as a PNG.
PngImage read_png(const std::string& path);

}  // namespace testing_support
