// With no display to show a window on, the program says so and ends at once,
// instead of waiting for keys nobody can type.
#include "tests/support/run_program.hpp"
#include "tests/support/scratch_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace testing_support;

// A variable not listed keeps the value the test itself was started with. An empty string is not
// the same as nullptr: it would set the variable.
struct NoDisplay {
    const char* name;
    std::vector<std::pair<const char*, const char*>> environment;  // nullptr: unset
    std::vector<std::string> args;
    const char* reason;  // part of the one line on standard error
};

void PrintTo(const NoDisplay& c, std::ostream* os) { *os << c.name; }

// Sets variables for one test, and puts the old values back.
class Environment {
public:
    // Saves each old value before changing it. A name must not stand twice in one list: its second
    // entry would save the changed value, and the destructor would put that back last.
    explicit Environment(const std::vector<std::pair<const char*, const char*>>& changes)
    {
        for (const auto& [name, value] : changes) {
            const char* old = std::getenv(name);
            // Copied into a string, since the pointer from getenv may not survive the setenv
            // below; nullopt records that the variable was unset.
            saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
            if (value)
                setenv(name, value, 1);
            else
                unsetenv(name);
        }
    }
    // Runs after a failed ASSERT returns early too, so later tests in this process start from the
    // old environment.
    ~Environment()
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class NoDisplayTest : public ::testing::TestWithParam<NoDisplay> {};

TEST_P(NoDisplayTest, SaysGraphicsCannotStartAndEnds)
{
    // Has to stand before the run, which is meant to see the changed variables.
    Environment environment(GetParam().environment);
    const ScratchDir dir;
    const RunResult run = run_catalogue(GetParam().args, "", dir.path());
    const bool screenshot_written = std::filesystem::exists(dir.path("never.png"));
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "\nGraphics Error: Graphics not initialized (use 'initgraph')\n\n");
    // Has to stop the test when nothing was written: size() - 1 would wrap to npos, which is also
    // what find() returns then, and the next check would pass.
    ASSERT_FALSE(run.err.empty());
    // The first line end is the last character, so there is exactly one line and it is terminated.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    EXPECT_NE(run.err.find(GetParam().reason), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("--keys"), std::string::npos) << run.err;
    EXPECT_FALSE(screenshot_written) << "the program never read a key";
}

// A display number no X server is likely to have.
constexpr const char* absent_display = ":8191";
// plain_start is an empty list, so that case runs the program with no arguments at all.
const std::vector<std::string> plain_start, with_screenshot = {"--screenshot", "never.png"};

// NoServerOnTheDisplay sets a DISPLAY, so its reason has to name that display; the last two ask
// for a driver by name, and the message has to quote that name.
INSTANTIATE_TEST_SUITE_P(
    Environments, NoDisplayTest,
    ::testing::Values(
        NoDisplay{"NoDisplayAtAll",
                  {{"DISPLAY", nullptr},
                   {"WAYLAND_DISPLAY", nullptr},
                   {"XDG_RUNTIME_DIR", nullptr},
                   {"SDL_VIDEODRIVER", nullptr}},
                  with_screenshot, "not available"},
        NoDisplay{"PlainStartWithoutDisplayVariables",
                  {{"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"SDL_VIDEODRIVER", nullptr}},
                  plain_start, "not available"},
        NoDisplay{"NoServerOnTheDisplay",
                  {{"DISPLAY", absent_display},
                   {"WAYLAND_DISPLAY", nullptr},
                   {"XDG_RUNTIME_DIR", nullptr},
                   {"SDL_VIDEODRIVER", nullptr}},
                  with_screenshot, "cannot open the X display :8191"},
        NoDisplay{"OffscreenDriverAskedFor",
                  {{"DISPLAY", absent_display}, {"SDL_VIDEODRIVER", "offscreen"}},
                  with_screenshot, "'offscreen'"},
        NoDisplay{"DummyDriverAskedFor",
                  {{"DISPLAY", absent_display}, {"SDL_VIDEODRIVER", "dummy"}},
                  with_screenshot, "'dummy'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
