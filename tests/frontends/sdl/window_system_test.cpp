// Which of SDL's video drivers count as a display.
#include "frontends/sdl/window_system.hpp"

#include <gtest/gtest.h>

namespace {

struct DriverCase {
    const char* driver;
    bool user_chose, shows_windows;
};

class DriverTest : public ::testing::TestWithParam<DriverCase> {};

TEST_P(DriverTest, OnlyRealDisplaysCount)
{
    EXPECT_EQ(frontends::driver_shows_windows(GetParam().driver, GetParam().user_chose),
              GetParam().shows_windows);
}

// KMSDRM is the one driver whose answer depends on user_chose: false when SDL picked it, true when
// the user named it. A null driver is no display even when named.
INSTANTIATE_TEST_SUITE_P(
    Drivers, DriverTest,
    ::testing::Values(DriverCase{"x11", false, true}, DriverCase{"wayland", false, true},
                      DriverCase{"offscreen", false, false}, DriverCase{"dummy", false, false},
                      DriverCase{"KMSDRM", false, false}, DriverCase{"KMSDRM", true, true},
                      DriverCase{"x11", true, true}, DriverCase{"offscreen", true, false},
                      DriverCase{"dummy", true, false}, DriverCase{nullptr, true, false}),
    [](const auto& info) {
        // Test names must be unique and several drivers appear twice, hence the suffix:
        // KMSDRMChosen and KMSDRMNamed. A std::string cannot be built from null, so that case
        // becomes noneNamed.
        return std::string(info.param.driver ? info.param.driver : "none") +
               (info.param.user_chose ? "Named" : "Chosen");
    });

}  // namespace
