// The pictures that ship beside the program: the desktop icons and the
// README's screenshot. The icons are one drawing rendered at each size; at
// every size they must read as the program: its screen in a dark frame, in
// the colours the program really draws with (taken from its screenshot), the
// title line above the rule and rows of text below it.
#include "tests/support/png_read.hpp"
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testing_support::PngImage;
using testing_support::read_png;
using testing_support::run_catalogue;

constexpr int icon_sizes[] = {CATALOGUE_ICON_SIZES};

// Any PNG, decoded by libpng into 8-bit RGBA.
struct RgbaImage {
    int width = 0, height = 0;
    std::vector<png_byte> rgba;
    const png_byte* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

RgbaImage read_rgba(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        throw std::runtime_error(path + ": " + image.message);
    image.format = PNG_FORMAT_RGBA;
    RgbaImage result;
    result.width = static_cast<int>(image.width);
    result.height = static_cast<int>(image.height);
    result.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr))
        throw std::runtime_error(path + ": " + image.message);
    return result;
}

PngImage frame_screenshot()
{
    const testing_support::ScratchDir dir;
    const auto run = run_catalogue({"--keys", "-", "--screenshot", "frame.png"}, "x", dir.path());
    PngImage png;
    if (run.status == 0)
        png = read_png(dir.path("frame.png"));
    EXPECT_EQ(run.status, 0) << run.err;
    return png;
}

// The colours of the program's frame, as its screenshot shows them.
struct ScreenColours {
    gfx::Rgb background, title, rule, text;
};

ScreenColours colours_of_the_frame()
{
    const PngImage screen = frame_screenshot();
    if (screen.width != 640 || screen.palette.size() < 16)
        throw std::runtime_error("no screenshot of the frame");
    const auto colour = [&](int x, int y) { return screen.palette[screen.at(x, y)]; };
    const std::uint8_t background = screen.at(320, 300);
    // The first pixel of the title line (rows 0-7) and of the headings (25-32)
    // that is not background.
    const auto first_drawn = [&](int top, int bottom) {
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < 640; ++x)
                if (screen.at(x, y) != background)
                    return colour(x, y);
        throw std::runtime_error("nothing drawn in rows " + std::to_string(top) + "-" +
                                 std::to_string(bottom));
    };
    return {colour(320, 300), first_drawn(0, 7), colour(320, 20), first_drawn(25, 32)};
}

bool shows(const png_byte* pixel, gfx::Rgb colour)
{
    constexpr int tolerance = 40;
    return pixel[3] >= 200 && std::abs(pixel[0] - colour.r) <= tolerance &&
           std::abs(pixel[1] - colour.g) <= tolerance && std::abs(pixel[2] - colour.b) <= tolerance;
}

bool dark(const png_byte* pixel)
{
    return pixel[3] >= 200 && std::max({pixel[0], pixel[1], pixel[2]}) < 0x60;
}

// What an icon shows, read the way a glance takes it in.
struct IconReading {
    double background_share = 0;  // of all pixels
    bool dark_frame = false;      // the middle of every edge
    int rule_row = -1;            // the first row mostly in the rule's colour
    int title_pixels = 0;         // in the title's colour, above the rule
    int text_bands = 0;           // runs of rows with text-coloured pixels, below the rule
};

IconReading read_icon(const RgbaImage& icon, const ScreenColours& colours)
{
    IconReading reading;
    const int w = icon.width, h = icon.height;
    const auto count_in_row = [&](int y, gfx::Rgb colour) {
        int n = 0;
        for (int x = 0; x < w; ++x)
            n += shows(icon.at(x, y), colour);
        return n;
    };
    int background = 0;
    for (int y = 0; y < h; ++y)
        background += count_in_row(y, colours.background);
    reading.background_share = static_cast<double>(background) / (w * h);
    reading.dark_frame = dark(icon.at(w / 2, 0)) && dark(icon.at(w / 2, h - 1)) &&
                         dark(icon.at(0, h / 2)) && dark(icon.at(w - 1, h / 2));
    for (int y = 0; y < h && reading.rule_row < 0; ++y)
        if (count_in_row(y, colours.rule) * 10 >= w * 7)
            reading.rule_row = y;
    if (reading.rule_row < 0)
        return reading;
    for (int y = 0; y < reading.rule_row; ++y)
        reading.title_pixels += count_in_row(y, colours.title);
    bool in_band = false;
    for (int y = reading.rule_row + 1; y < h; ++y) {
        const bool text = count_in_row(y, colours.text) * 16 >= w;
        if (text && !in_band)
            ++reading.text_bands;
        in_band = text;
    }
    return reading;
}

void expect_reads_as_the_program(const RgbaImage& icon, int size, const ScreenColours& colours)
{
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.height, size);
    const IconReading reading = read_icon(icon, colours);
    EXPECT_GT(reading.background_share, 1.0 / 3) << "mostly the screen's background";
    EXPECT_TRUE(reading.dark_frame) << "the screen sits in a dark frame";
    ASSERT_GE(reading.rule_row, 1) << "a row across the icon in the rule's colour";
    EXPECT_LT(reading.rule_row, size / 2) << "the rule in the upper half, as on the screen";
    EXPECT_GE(reading.title_pixels, 2) << "the title line above the rule";
    EXPECT_GE(reading.text_bands, 3) << "rows of text, apart, below the rule";
}

TEST(Icons, EachSizeReadsAsTheProgramsScreen)
{
    static_assert(std::size(icon_sizes) >= 2, "the desktop wants the icon in several sizes");
    const ScreenColours colours = colours_of_the_frame();
    for (const int size : icon_sizes) {
        SCOPED_TRACE("icon " + std::to_string(size));
        const std::string path = std::string(CATALOGUE_ICON_DIR) + "/" + std::to_string(size) +
                                 "x" + std::to_string(size) + "/catalogue.png";
        expect_reads_as_the_program(read_rgba(path), size, colours);
    }
}

// The scalable icon is what desktops draw at any other size (and the web
// page's favicon): rendered afresh at sizes that are not shipped.
TEST(Icons, TheDrawingRendersAtSizesNotShipped)
{
    const ScreenColours colours = colours_of_the_frame();
    const testing_support::ScratchDir dir;
    for (const int size : {40, 96, 512}) {
        SCOPED_TRACE("drawing at " + std::to_string(size));
        const std::string png = dir.path("icon.png");
        const std::string command = "'" CATALOGUE_RSVG_CONVERT "' --width=" + std::to_string(size) +
                                    " --height=" + std::to_string(size) + " --output='" + png +
                                    "' '" CATALOGUE_ICON_SVG "'";
        const int status = std::system(command.c_str());
        EXPECT_EQ(status, 0) << command;
        if (status == 0)
            expect_reads_as_the_program(read_rgba(png), size, colours);
    }
}

TEST(ReadmePicture, IsWhatTheScriptedSessionShowsNow)
{
    const testing_support::ScratchDir dir;
    const std::string fresh = dir.path("screen.png");
    const std::string command = "'" CATALOGUE_SOURCE_DIR "/docs/make-screenshot.sh' '" +
                                std::string(CATALOGUE_EXECUTABLE) + "' '" + fresh + "'";
    const int status = std::system(command.c_str());
    PngImage now;
    if (status == 0)
        now = read_png(fresh);
    ASSERT_EQ(status, 0) << command;

    const PngImage committed = read_png(CATALOGUE_SOURCE_DIR "/docs/screen.png");
    const char* hint = "docs/screen.png is stale: run docs/make-screenshot.sh and commit it";
    ASSERT_EQ(committed.width, now.width) << hint;
    ASSERT_EQ(committed.height, now.height) << hint;
    EXPECT_EQ(committed.palette, now.palette) << hint;
    EXPECT_TRUE(committed.pixels == now.pixels) << hint;
}

}  // namespace
