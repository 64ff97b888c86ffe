// Watches an X display until a window shows a program's frame: a colour on
// one row of the window (by default the red, AA0000, of the catalogue's
// background, half-way down), or with `any` for RRGGBB any colour but black
// (a window shows black until its program first draws in it). Prints the
// milliseconds from START_NS (CLOCK_REALTIME nanoseconds, as `date +%s%N`
// gives) to the first look that saw it.
//
//   first_frame START_NS [TIMEOUT_S [PID [RRGGBB|any [ROW_PERCENT]]]]
// Exit status 0 when the frame was seen, 1 on timeout, 2 without a display,
// 3 when process PID ended before showing a frame.
//
// Each look reads one row of each window, not the whole picture: a look
// costs well under a millisecond, so the time seen is the frame's own.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long long now_ns()
{
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

int ignore_errors(Display*, XErrorEvent*) { return 0; }  // a window may go away under us

struct Look {
    bool any;  // any colour but black, else `colour`
    unsigned long colour;
    int row_percent;
};

bool shows_colour(Display* display, Window window, const Look& look)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
        attributes.width < 64 || attributes.height < 64)
        return false;
    const int row = attributes.height * look.row_percent / 100;
    XImage* image = XGetImage(display, window, 0, row, static_cast<unsigned>(attributes.width), 1,
                              AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool seen = false;
    for (int x = 0; x < attributes.width && !seen; x += 4) {
        const unsigned long pixel = XGetPixel(image, x, 0) & 0xFFFFFF;
        seen = look.any ? pixel != 0 : pixel == look.colour;
    }
    XDestroyImage(image);
    return seen;
}

bool any_window_shows(Display* display, Window parent, const Look& look)
{
    Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return false;
    bool seen = false;
    for (unsigned i = 0; i < count && !seen; ++i)
        seen = shows_colour(display, children[i], look) ||
               any_window_shows(display, children[i], look);
    if (children)
        XFree(children);
    return seen;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: first_frame START_NS [TIMEOUT_S [PID [RRGGBB|any [ROW_PERCENT]]]]\n");
        return 2;
    }
    const long long start = std::atoll(argv[1]);
    const long long timeout_ns = (argc > 2 ? std::atoll(argv[2]) : 30) * 1000000000LL;
    const pid_t watched = argc > 3 ? static_cast<pid_t>(std::atol(argv[3])) : 0;
    const bool any = argc > 4 && std::strcmp(argv[4], "any") == 0;
    const Look look{any, argc > 4 && !any ? std::strtoul(argv[4], nullptr, 16) : 0xAA0000ul,
                    argc > 5 ? std::atoi(argv[5]) : 50};
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_frame: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignore_errors);
    while (now_ns() - start < timeout_ns) {
        if (any_window_shows(display, DefaultRootWindow(display), look)) {
            std::printf("%.1f\n", static_cast<double>(now_ns() - start) / 1e6);
            XCloseDisplay(display);
            return 0;
        }
        if (watched > 0 && kill(watched, 0) != 0) {
            std::fprintf(stderr, "first_frame: the program ended before showing a frame\n");
            XCloseDisplay(display);
            return 3;
        }
        usleep(1000);
    }
    std::fprintf(stderr, "first_frame: no frame within the time allowed\n");
    XCloseDisplay(display);
    return 1;
}
