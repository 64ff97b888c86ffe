// Presses keys in an X window through the XTest extension and times each to
// the frame that shows it, watching one row of the window: the time starts
// as the key goes to the X server, not with the start of a tool's process.
//
//   x_keys WINDOW paste ROW_PERCENT RRGGBB [TIMEOUT_S]
//     Ctrl+Shift+V; prints the milliseconds to the frame that shows the
//     colour RRGGBB on the row at ROW_PERCENT (a decimal) of the window's
//     height.
//   x_keys WINDOW type DELAY_MS ROW_PERCENT|none TEXT
//     Types TEXT (a newline is Enter), a key every DELAY_MS milliseconds (or
//     as soon as the last one's frame came, when that took longer); with a
//     row, times each key to the first change of that row and prints how
//     many keys changed it and the median, 90th percentile and longest time.
//
// WINDOW is a window id (as xdotool search prints it) that has the keyboard
// focus. Exit status 0 when done, 1 when a frame did not come in time, 2 on
// a wrong command line or without a display or XTest.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

long long now_ns()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

double ms_since(long long start_ns) { return static_cast<double>(now_ns() - start_ns) / 1e6; }

int usage()
{
    std::fprintf(stderr, "usage: x_keys WINDOW paste ROW_PERCENT RRGGBB [TIMEOUT_S]\n"
                         "       x_keys WINDOW type DELAY_MS ROW_PERCENT|none TEXT\n");
    return 2;
}

// The pixels of one row of the window, as 0xRRGGBB; empty when it cannot be read.
std::vector<unsigned long> row_of(Display* display, Window window, double row_percent)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return {};
    const int row = static_cast<int>(attributes.height * row_percent / 100);
    XImage* image = XGetImage(display, window, 0, row, static_cast<unsigned>(attributes.width), 1,
                              AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<unsigned long> pixels(static_cast<std::size_t>(attributes.width));
    for (int x = 0; x < attributes.width; ++x)
        pixels[static_cast<std::size_t>(x)] = XGetPixel(image, x, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixels;
}

// Presses (down) or lets go of the key that gives `keysym`, with Shift when
// the keyboard gives it only shifted.
bool send_keysym(Display* display, KeySym keysym, bool down)
{
    const KeyCode code = XKeysymToKeycode(display, keysym);
    if (code == 0)
        return false;
    const bool shifted = XkbKeycodeToKeysym(display, code, 0, 0) != keysym;
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    if (shifted && down)
        XTestFakeKeyEvent(display, shift, True, CurrentTime);
    XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
    if (shifted && !down)
        XTestFakeKeyEvent(display, shift, False, CurrentTime);
    return true;
}

KeySym keysym_of(char ch)
{
    if (ch == '\n')
        return XK_Return;
    return static_cast<KeySym>(static_cast<unsigned char>(ch));  // Latin-1 keysyms are the codes
}

// Waits until `done()` holds or `timeout_ms` passes, looking every 100 µs.
template <class Done>
bool wait_for(double timeout_ms, Done done)
{
    const long long start = now_ns();
    while (!done()) {
        if (ms_since(start) > timeout_ms)
            return false;
        usleep(100);
    }
    return true;
}

int paste(Display* display, Window window, double row_percent, unsigned long colour, double timeout_ms)
{
    const KeySym chord[] = {XK_Control_L, XK_Shift_L, XK_v};
    const long long start = now_ns();
    for (KeySym k : chord)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, k), True, CurrentTime);
    for (int k = 2; k >= 0; --k)
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, chord[k]), False, CurrentTime);
    XFlush(display);
    const bool seen = wait_for(timeout_ms, [&] {
        const std::vector<unsigned long> row = row_of(display, window, row_percent);
        return std::find(row.begin(), row.end(), colour) != row.end();
    });
    if (!seen) {
        std::fprintf(stderr, "x_keys: no frame showing %06lx within %.0f ms\n", colour, timeout_ms);
        return 1;
    }
    std::printf("%.2f\n", ms_since(start));
    return 0;
}

int type(Display* display, Window window, double delay_ms, double row_percent, const std::string& text)
{
    std::vector<double> latencies_ms;
    for (char ch : text) {
        const std::vector<unsigned long> before =
            row_percent >= 0 ? row_of(display, window, row_percent) : std::vector<unsigned long>{};
        const long long start = now_ns();
        if (!send_keysym(display, keysym_of(ch), true) || !send_keysym(display, keysym_of(ch), false)) {
            std::fprintf(stderr, "x_keys: the keyboard has no key for '%c'\n", ch);
            return 2;
        }
        XFlush(display);
        if (row_percent >= 0 &&
            wait_for(100, [&] { return row_of(display, window, row_percent) != before; }))
            latencies_ms.push_back(ms_since(start));
        const double left_ms = delay_ms - ms_since(start);
        if (left_ms > 0)
            usleep(static_cast<useconds_t>(left_ms * 1000));
    }
    XSync(display, False);
    if (row_percent < 0) {
        std::printf("%zu keys\n", text.size());
        return 0;
    }
    std::sort(latencies_ms.begin(), latencies_ms.end());
    const auto at = [&](double fraction) {
        return latencies_ms.empty()
                   ? 0.0
                   : latencies_ms[static_cast<std::size_t>(fraction * static_cast<double>(latencies_ms.size() - 1))];
    };
    std::printf("%zu keys, %zu changed the row: key to frame median %.2f ms, 90th percentile %.2f ms, "
                "longest %.2f ms\n",
                text.size(), latencies_ms.size(), at(0.5), at(0.9), at(1.0));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return usage();
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const std::string command = argv[2];
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x_keys: cannot open the display\n");
        return 2;
    }
    int event_base, error_base, major, minor;
    if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
        std::fprintf(stderr, "x_keys: the X server has no XTest extension\n");
        return 2;
    }
    int status = 2;
    if (command == "paste" && (argc == 5 || argc == 6))
        status = paste(display, window, std::atof(argv[3]), std::strtoul(argv[4], nullptr, 16),
                       (argc == 6 ? std::atof(argv[5]) : 30) * 1000);
    else if (command == "type" && argc == 6)
        status = type(display, window, std::atof(argv[3]),
                      std::strcmp(argv[4], "none") == 0 ? -1 : std::atof(argv[4]), argv[5]);
    else
        status = usage();
    XCloseDisplay(display);
    return status;
}
