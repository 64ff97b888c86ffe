// An X request the server refuses does not end the window: said once, and the
// connection goes on working.
// GoogleTest before Xlib, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include "frontends/sdl/window_system.hpp"
#include "tests/frontends/sdl/x_display.hpp"

#include <X11/Xlib.h>

#include <string>

namespace {

TEST(XRequestErrors, AreSaidOnceAndTheProgramGoesOn)
{
    std::string missing;
    if (!testing_support::x_tools_present(missing))
        GTEST_SKIP() << missing << " is not installed";
    const testing_support::XServer server;
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);

    frontends::ride_out_x_request_errors();
    ::testing::internal::CaptureStderr();
    // Events to a window that does not exist (any more): BadWindow, twice.
    const Window gone = 0x7ffffff;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = gone;
    event.xclient.format = 32;
    for (int i = 0; i < 2; ++i) {
        XSendEvent(display, gone, False, NoEventMask, &event);
        XSync(display, False);
    }
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(said.rfind("catalogue: the X server refused a request (BadWindow", 0), 0u) << said;
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line, once: " << said;
    // The connection still answers.
    EXPECT_NE(XInternAtom(display, "WM_PROTOCOLS", False), static_cast<Atom>(None));
    XSetErrorHandler(nullptr);
    XCloseDisplay(display);
}

}  // namespace
