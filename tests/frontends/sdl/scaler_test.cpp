// The window's scaler against the literal reference, and what users see of
// it: whole multiples exact, at most one soft pixel between two screen
// pixels, nothing lost when shrinking, only changed rows redrawn alike, and
// every pixel format SDL may hand over.
#include "frontends/sdl/window_scaler.hpp"
#include "tests/frontends/sdl/reference_scale.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <random>
#include <vector>

namespace {

using frontends::PictureScaler;
using frontends::PixelLayout;
using gfx::vga_palette;
using testing_support::reference_scale;
using testing_support::RgbImage;

constexpr PixelLayout xrgb{4, 16, 8, 0, 0, 0, 0, 0};

struct Picture {
    int width, height;
    std::vector<std::uint8_t> colours;
    frontends::ColourImage image() const { return {colours, width, height}; }
};

Picture random_picture(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    Picture p{width, height, std::vector<std::uint8_t>(std::size_t(width) * height)};
    for (auto& c : p.colours)
        c = static_cast<std::uint8_t>(random() % 16);
    return p;
}

// Scaled into 0xRRGGBB pixels, all rows.
std::vector<std::uint32_t> scale(const Picture& p, int width, int height,
                                 const gfx::Palette& palette = vga_palette)
{
    PictureScaler scaler;
    scaler.resize(p.width, p.height, width, height);
    std::vector<std::uint32_t> out(std::size_t(width) * height, 0xDEADBEEF);
    scaler.draw(p.image(), palette, xrgb, reinterpret_cast<std::uint8_t*>(out.data()), width * 4, 0,
                height - 1);
    return out;
}

int channel(std::uint32_t pixel, int shift) { return int(pixel >> shift) & 0xFF; }

struct SizeCase {
    const char* name;
    int source_width, source_height, width, height;
};

void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class ScalerReferenceTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ScalerReferenceTest, MatchesNearestUpThenAveragedDown)
{
    const SizeCase& c = GetParam();
    const Picture p = random_picture(c.source_width, c.source_height, 7);
    const std::vector<std::uint32_t> got = scale(p, c.width, c.height);
    const RgbImage want =
        reference_scale(p.colours, p.width, p.height, vga_palette, c.width, c.height);
    int worst = 0, worst_x = 0, worst_y = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            const std::uint32_t g = got[std::size_t(y) * c.width + x];
            const gfx::Rgb& w = want.at(x, y);
            const int d = std::max({std::abs(channel(g, 16) - w.r), std::abs(channel(g, 8) - w.g),
                                    std::abs(channel(g, 0) - w.b)});
            if (d > worst) {
                worst = d;
                worst_x = x;
                worst_y = y;
            }
        }
    // Weights are 1/256ths: a channel may round off by a step or two.
    EXPECT_LE(worst, 2) << "at " << worst_x << "," << worst_y;
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ScalerReferenceTest,
    ::testing::Values(SizeCase{"Same", 40, 30, 40, 30}, SizeCase{"Twice", 40, 30, 80, 60},
                      SizeCase{"OneAndAHalf", 40, 30, 60, 45},
                      SizeCase{"OddGrowth", 40, 30, 97, 71},
                      SizeCase{"JustOverTwice", 40, 30, 81, 61},
                      SizeCase{"WiderOnly", 40, 30, 64, 30},
                      SizeCase{"ShrunkALittle", 40, 30, 39, 29},
                      SizeCase{"ShrunkToAThird", 40, 30, 13, 10},
                      SizeCase{"Screen1366x768", 640, 480, 1024, 768},
                      SizeCase{"ScreenBelowMinimum", 640, 480, 500, 375}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScalerTest, WholeMultiplesAreExactBlocks)
{
    const Picture p = random_picture(16, 12, 3);
    for (int k : {1, 2, 3}) {
        const std::vector<std::uint32_t> got = scale(p, 16 * k, 12 * k);
        for (int y = 0; y < 12 * k; ++y)
            for (int x = 0; x < 16 * k; ++x) {
                const gfx::Rgb& c = vga_palette[p.colours[std::size_t(y / k) * 16 + x / k]];
                ASSERT_EQ(got[std::size_t(y) * 16 * k + x],
                          (std::uint32_t(c.r) << 16) | (c.g << 8) | c.b)
                    << "scale " << k << " at " << x << "," << y;
            }
    }
}

TEST(ScalerTest, AtMostOneSoftPixelBetweenTwoScreenPixels)
{
    // Black and white columns, grown: every target pixel is black, white or
    // a mix, and there is at most one mix for each edge between two columns.
    // From twice the size on, every column keeps a sharp core, so two mixes
    // never touch.
    Picture stripes{640, 1, std::vector<std::uint8_t>(640)};
    for (int x = 0; x < 640; ++x)
        stripes.colours[std::size_t(x)] = x % 2 ? 15 : 0;
    for (int width : {641, 1024, 1280, 1440, 1920, 2560}) {
        const std::vector<std::uint32_t> got = scale(stripes, width, 1);
        int soft = 0, soft_run = 0, longest_run = 0;
        for (std::uint32_t pixel : got) {
            const bool mixed = pixel != 0 && pixel != 0xFFFFFF;
            soft += mixed;
            soft_run = mixed ? soft_run + 1 : 0;
            longest_run = std::max(longest_run, soft_run);
        }
        EXPECT_LE(soft, 639) << "width " << width;
        if (width >= 1280) {
            EXPECT_LE(longest_run, 1) << "width " << width;
        }
    }
}

TEST(ScalerTest, ShrinkingKeepsEveryRowAndTheBrightness)
{
    // One white row among black ones, at every place: scaled to 500 x 375
    // (or 311 x 233) it always leaves a trace, and the picture's mean stays.
    for (int height : {375, 233}) {
        const int width = height * 4 / 3;
        for (int row = 0; row < 480; row += 7) {
            Picture p{640, 480, std::vector<std::uint8_t>(640 * 480, 0)};
            std::memset(p.colours.data() + row * 640, 15, 640);
            const std::vector<std::uint32_t> got = scale(p, width, height);
            double sum = 0;
            for (std::uint32_t pixel : got)
                sum += channel(pixel, 8);
            EXPECT_NEAR(sum / got.size(), 255.0 / 480, 255.0 / 480 * 0.02) << "row " << row;
            EXPECT_GT(sum, 0) << "row " << row;
        }
    }
}

TEST(ScalerTest, RedrawingTheRowsOfChangedRowsGivesTheFullPicture)
{
    // What the window does after a key: only the target rows that changed
    // screen rows reach are drawn again, over the previous picture.
    Picture before = random_picture(640, 480, 1), after = before;
    const Picture other = random_picture(640, 480, 2);
    std::memcpy(after.colours.data() + 101 * 640, other.colours.data() + 101 * 640, 9 * 640);
    for (int height : {480, 768, 1080, 375}) {
        const int width = height * 4 / 3;
        PictureScaler scaler;
        scaler.resize(640, 480, width, height);
        std::vector<std::uint32_t> shown = scale(before, width, height);
        int first = 0, last = -1;
        scaler.target_rows(101, 109, first, last);
        ASSERT_LE(first, last);
        scaler.draw(after.image(), vga_palette, xrgb,
                    reinterpret_cast<std::uint8_t*>(shown.data() + std::size_t(first) * width),
                    width * 4, first, last);
        EXPECT_EQ(shown, scale(after, width, height)) << "height " << height;
    }
}

struct FormatCase {
    const char* name;
    PixelLayout layout;
    std::vector<std::uint8_t> white, light_red;  // colours 15 and 12, bytes in memory
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class ScalerFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(ScalerFormatTest, PixelsInTheWindowsOwnFormat)
{
    const FormatCase& c = GetParam();
    const int bytes = c.layout.bytes_per_pixel;
    for (bool exact : {true, false}) {
        // Both grown to 4 pixels across: 2 x 1 at twice the size (exact), and
        // 3 x 1 by 4/3 (one mix between two pixels of the same colour is that
        // colour).
        const Picture p = exact ? Picture{2, 1, {15, 12}} : Picture{3, 1, {15, 15, 12}};
        constexpr int width = 4;
        PictureScaler scaler;
        scaler.resize(p.width, 1, width, 1);
        std::vector<std::uint8_t> out(std::size_t(width) * bytes + 1, 0xAA);
        scaler.draw(p.image(), vga_palette, c.layout, out.data(), width * bytes, 0, 0);
        EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + bytes), c.white) << exact;
        EXPECT_EQ(std::vector<std::uint8_t>(out.end() - 1 - bytes, out.end() - 1), c.light_red)
            << exact;
        EXPECT_EQ(out.back(), 0xAA) << "wrote past the row";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ScalerFormatTest,
    ::testing::Values(
        // FF5555 in each.
        FormatCase{"Xrgb8888", {4, 16, 8, 0, 0, 0, 0, 0}, {0xFF, 0xFF, 0xFF, 0x00},
                   {0x55, 0x55, 0xFF, 0x00}},
        FormatCase{"Argb8888", {4, 16, 8, 0, 0, 0, 0, 0xFF000000u}, {0xFF, 0xFF, 0xFF, 0xFF},
                   {0x55, 0x55, 0xFF, 0xFF}},
        FormatCase{"Abgr8888", {4, 0, 8, 16, 0, 0, 0, 0xFF000000u}, {0xFF, 0xFF, 0xFF, 0xFF},
                   {0xFF, 0x55, 0x55, 0xFF}},
        FormatCase{"Rgb24", {3, 16, 8, 0, 0, 0, 0, 0}, {0xFF, 0xFF, 0xFF}, {0x55, 0x55, 0xFF}},
        // 5-6-5: FF5555 is 11111 010101 01010.
        FormatCase{"Rgb565", {2, 11, 5, 0, 3, 2, 3, 0}, {0xFF, 0xFF}, {0xAA, 0xFA}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
