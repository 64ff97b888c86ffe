// The pictures that ship beside the program: the desktop icons and the
// README's screenshot. Both must show the program's real screen.
#include "tests/support/png_read.hpp"
#include "tests/support/run_program.hpp"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdlib>
#include <iterator>
#include <string>

namespace {

using testing_support::make_scratch_dir;
using testing_support::PngImage;
using testing_support::read_png;
using testing_support::remove_tree;
using testing_support::run_catalogue;

constexpr int icon_sizes[] = {CATALOGUE_ICON_SIZES};
constexpr int icon_corner = 32;
static_assert(std::size(icon_sizes) >= 2, "the desktop wants the icon in at least two sizes");  // the icon shows screen pixels 0-31 across and down

PngImage frame_screenshot()
{
    const std::string dir = make_scratch_dir();
    const auto run = run_catalogue({"--keys", "-", "--screenshot", "frame.png"}, "x", dir);
    PngImage png;
    if (run.status == 0)
        png = read_png(dir + "/frame.png");
    remove_tree(dir);
    EXPECT_EQ(run.status, 0) << run.err;
    return png;
}

TEST(Icons, AreTheTopLeftCornerOfTheScreenScaledWithNearestNeighbour)
{
    const PngImage screen = frame_screenshot();
    ASSERT_EQ(screen.width, 640);

    for (const int size : icon_sizes) {
        SCOPED_TRACE("icon " + std::to_string(size));
        const PngImage icon = read_png(std::string(CATALOGUE_ICON_DIR) + "/" +
                                       std::to_string(size) + "x" + std::to_string(size) +
                                       "/catalogue.png");
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        EXPECT_EQ(icon.colour_type, PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(icon.palette, screen.palette) << "the screen's colours, red background included";
        int mismatches = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if (icon.at(x, y) != screen.at(x * icon_corner / size, y * icon_corner / size))
                    ++mismatches;
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(ReadmePicture, IsWhatTheScriptedSessionShowsNow)
{
    const std::string dir = make_scratch_dir();
    const std::string fresh = dir + "/screen.png";
    const std::string command = "'" CATALOGUE_SOURCE_DIR "/docs/make-screenshot.sh' '" +
                                std::string(CATALOGUE_EXECUTABLE) + "' '" + fresh + "'";
    const int status = std::system(command.c_str());
    PngImage now;
    if (status == 0)
        now = read_png(fresh);
    remove_tree(dir);
    ASSERT_EQ(status, 0) << command;

    const PngImage committed = read_png(CATALOGUE_SOURCE_DIR "/docs/screen.png");
    const char* hint = "docs/screen.png is stale: run docs/make-screenshot.sh and commit it";
    ASSERT_EQ(committed.width, now.width) << hint;
    ASSERT_EQ(committed.height, now.height) << hint;
    EXPECT_EQ(committed.palette, now.palette) << hint;
    EXPECT_TRUE(committed.pixels == now.pixels) << hint;
}

}  // namespace
