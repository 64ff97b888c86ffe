// Watches an X display until a window shows the program's first frame: the
// palette's colour 0 turned red (AA0000) by the screen set-up. Prints the
// milliseconds from START_NS (CLOCK_REALTIME nanoseconds, as `date +%s%N`
// gives) to the first look that saw it.
//
//   first_frame START_NS [TIMEOUT_S [PID]]
// Exit status 0 when the frame was seen, 1 on timeout, 2 without a display,
// 3 when process PID ended before showing a frame.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

long long now_ns()
{
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

int ignore_errors(Display*, XErrorEvent*) { return 0; }  // a window may go away under us

bool shows_red(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
        attributes.width < 64 || attributes.height < 64)
        return false;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return false;
    bool red = false;
    // Every fourth pixel of every fourth row is enough for a red background.
    for (int y = 0; y < attributes.height && !red; y += 4)
        for (int x = 0; x < attributes.width && !red; x += 4)
            red = (XGetPixel(image, x, y) & 0xFFFFFF) == 0xAA0000;
    XDestroyImage(image);
    return red;
}

bool any_window_shows_red(Display* display, Window parent)
{
    Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count))
        return false;
    bool red = false;
    for (unsigned i = 0; i < count && !red; ++i)
        red = shows_red(display, children[i]) || any_window_shows_red(display, children[i]);
    if (children)
        XFree(children);
    return red;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: first_frame START_NS [TIMEOUT_S [PID]]\n");
        return 2;
    }
    const long long start = std::atoll(argv[1]);
    const long long timeout_ns = (argc > 2 ? std::atoll(argv[2]) : 30) * 1000000000LL;
    const pid_t watched = argc > 3 ? static_cast<pid_t>(std::atol(argv[3])) : 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "first_frame: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignore_errors);
    while (now_ns() - start < timeout_ns) {
        if (any_window_shows_red(display, DefaultRootWindow(display))) {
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
