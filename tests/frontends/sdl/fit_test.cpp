// Where the picture goes in windows of all sizes.
#include "frontends/sdl/window_fit.hpp"

#include <gtest/gtest.h>

#include <ostream>

namespace frontends {
void PrintTo(const PictureRect& r, std::ostream* os)
{
    *os << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}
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

struct ScaleCase {
    int width, height, expected;
};

class WholeScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(WholeScaleTest, LargestThatFitsAtLeastOne)
{
    EXPECT_EQ(frontends::whole_scale(GetParam().width, GetParam().height), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Areas, WholeScaleTest,
                         ::testing::Values(ScaleCase{1280, 1024, 2}, ScaleCase{1920, 1050, 2},
                                           ScaleCase{1920, 1440, 3}, ScaleCase{3840, 2100, 4},
                                           ScaleCase{1279, 1024, 1}, ScaleCase{640, 480, 1},
                                           ScaleCase{600, 400, 1}, ScaleCase{0, 0, 1}));

}  // namespace
