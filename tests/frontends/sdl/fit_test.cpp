// Where the picture goes in windows of all sizes.
#include "frontends/sdl/window_fit.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace frontends {
void PrintTo(const PictureRect& r, std::ostream* os)
{
    *os << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}
void PrintTo(const WindowSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }
}  // namespace frontends

namespace {

struct FitCase {
    frontends::ScaleMode mode;
    int width, height;
    frontends::PictureRect expected;
};

class FitPictureTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitPictureTest, LargestPictureCentred)
{
    EXPECT_EQ(frontends::fit_picture(GetParam().width, GetParam().height, GetParam().mode),
              GetParam().expected);
}

constexpr auto fit = frontends::ScaleMode::fit;
constexpr auto integer = frontends::ScaleMode::integer;

INSTANTIATE_TEST_SUITE_P(
    Sizes, FitPictureTest,
    ::testing::Values(
        // Whole multiples: the largest that fits, black bars around.
        FitCase{integer, 640, 480, {0, 0, 640, 480}},
        FitCase{integer, 1280, 960, {0, 0, 1280, 960}},
        FitCase{integer, 1280, 1024, {0, 32, 1280, 960}},
        FitCase{integer, 1920, 1080, {320, 60, 1280, 960}},
        FitCase{integer, 2560, 1440, {320, 0, 1920, 1440}},
        FitCase{integer, 1366, 768, {363, 144, 640, 480}},
        FitCase{integer, 1279, 959, {319, 239, 640, 480}},
        FitCase{integer, 1000, 600, {180, 60, 640, 480}},
        // Fit: the largest 4:3 size, bars on one side only.
        FitCase{fit, 640, 480, {0, 0, 640, 480}},
        FitCase{fit, 1280, 960, {0, 0, 1280, 960}},
        FitCase{fit, 1280, 1024, {0, 32, 1280, 960}},
        FitCase{fit, 1366, 768, {171, 0, 1024, 768}},
        FitCase{fit, 1920, 1080, {240, 0, 1440, 1080}},
        FitCase{fit, 1000, 600, {100, 0, 800, 600}},
        FitCase{fit, 1279, 959, {0, 0, 1278, 959}},
        FitCase{fit, 700, 1000, {0, 237, 700, 525}},
        // Below 640 x 480 both shrink the whole picture, never to nothing.
        FitCase{integer, 639, 480, {0, 0, 639, 479}},
        FitCase{fit, 639, 480, {0, 0, 639, 479}},
        FitCase{integer, 640, 479, {1, 0, 638, 479}},
        FitCase{integer, 320, 100, {93, 0, 133, 100}},
        FitCase{fit, 200, 400, {0, 125, 200, 150}},
        FitCase{integer, 1, 1, {0, 0, 1, 1}},
        FitCase{fit, 0, 480, {0, 0, 0, 0}},
        FitCase{integer, 640, 0, {0, 0, 0, 0}}));

struct OpeningCase {
    frontends::ScaleMode mode;
    int area_width, area_height, frame_width, frame_height;
    frontends::WindowSize expected;
};

void PrintTo(const OpeningCase& c, std::ostream* os)
{
    *os << (c.mode == fit ? "fit " : "integer ") << c.area_width << "x" << c.area_height
        << " frame " << c.frame_width << "x" << c.frame_height;
}

class OpeningSizeTest : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(OpeningSizeTest, LargestStepWhoseFramedWindowFits)
{
    const OpeningCase& c = GetParam();
    const frontends::WindowSize got =
        frontends::opening_size(c.area_width, c.area_height, c.frame_width, c.frame_height, c.mode);
    EXPECT_EQ(got, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, OpeningSizeTest,
    ::testing::Values(
        // Half steps: 1.5x on a laptop's screen, 2x on full HD, 2.5x and 3x above.
        OpeningCase{fit, 1366, 768, 0, 0, {960, 720}},
        OpeningCase{fit, 1920, 1080, 0, 0, {1280, 960}},
        OpeningCase{fit, 1920, 1200, 0, 0, {1600, 1200}},
        OpeningCase{fit, 2560, 1440, 0, 0, {1920, 1440}},
        OpeningCase{fit, 3840, 2160, 0, 0, {2880, 2160}},
        OpeningCase{fit, 1280, 1024, 0, 0, {1280, 960}},
        // A panel and a title bar take their share: one step down.
        OpeningCase{fit, 1920, 1050, 0, 0, {1280, 960}},
        OpeningCase{fit, 1366, 719, 0, 0, {640, 480}},
        OpeningCase{fit, 1920, 1200, 2, 30, {1280, 960}},
        OpeningCase{fit, 1280, 960, 0, 1, {960, 720}},
        OpeningCase{fit, 960, 720, 0, 0, {960, 720}},
        OpeningCase{fit, 959, 720, 0, 0, {640, 480}},
        // Whole steps only with integer scaling.
        OpeningCase{integer, 1366, 768, 0, 0, {640, 480}},
        OpeningCase{integer, 1920, 1200, 0, 0, {1280, 960}},
        OpeningCase{integer, 3840, 2160, 0, 0, {2560, 1920}},
        // Never below the screen's own size, even where that does not fit.
        OpeningCase{fit, 800, 600, 10, 40, {640, 480}},
        OpeningCase{fit, 600, 400, 0, 0, {640, 480}},
        OpeningCase{integer, 0, 0, 0, 0, {640, 480}},
        OpeningCase{fit, 100, 100, 500, 500, {640, 480}}));

}  // namespace
