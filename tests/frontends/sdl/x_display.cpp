/*
 * Starts and stops an Xvfb child, and drives and inspects its windows through shell tools and
 * Xlib. The XServer constructor exports DISPLAY, which run_shell's commands inherit and
 * close_window's XOpenDisplay(nullptr) reads, so both need a live XServer. A window's picture
 * travels as the raw bytes run_shell collects from xwd, which parse_xwd turns into 0xRRGGBB
 * values.
 */
#include "tests/frontends/sdl/x_display.hpp"

#include <X11/Xlib.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace testing_support {
namespace {

bool on_path(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t at = 0;
    while (at <= dirs.size()) {
        const std::size_t end = dirs.find(':', at);
        const std::string dir = dirs.substr(at, end == std::string::npos ? end : end - at);
        // An empty entry, as in "/bin::/usr/bin", is skipped rather than taken as the current
        // directory.
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return false;
}

std::uint32_t card32(const std::string& bytes, std::size_t at, bool big_endian)
{
    // Header fields and pixels are both read through here, so a truncated dump throws instead of
    // reading past the end.
    if (at + 4 > bytes.size())
        throw std::runtime_error("xwd dump cut short");
    const auto b = [&](std::size_t i) { return std::uint32_t(static_cast<unsigned char>(bytes[at + i])); };
    return big_endian ? (b(0) << 24) | (b(1) << 16) | (b(2) << 8) | b(3)
                      : (b(3) << 24) | (b(2) << 16) | (b(1) << 8) | b(0);
}

// Moves the masked bits down to bit 0 and stretches them to 0-255. With mask 0xF800 the shift is
// 11 and the top value 31, so 31 gives 255 and 16 gives 131.
std::uint32_t channel(std::uint32_t pixel, std::uint32_t mask)
{
    // A zero mask has no set bit to end the search below.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!((mask >> shift) & 1))
        ++shift;
    const std::uint32_t value = (pixel & mask) >> shift;
    const std::uint32_t top = mask >> shift;
    return value * 255 / top;
}

}  // namespace

bool x_tools_present(std::string& missing)
{
    for (const char* tool : {"Xvfb", "xdotool", "xwd"})
        if (!on_path(tool)) {
            missing = tool;
            return false;
        }
    return true;
}

XServer::XServer(const std::string& screen)
{
    int ready[2];
    if (pipe(ready) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        // -displayfd: the server picks a free display and tells its number.
        const std::string fd = std::to_string(ready[1]);
        std::freopen("/dev/null", "w", stderr);
        // Without -noreset the server would reset whenever its last client left, and tools such as
        // xdotool come and go between steps.
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
               "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // With the parent's copy of the write end closed, a server that dies early shows as end of
    // file, not as a full 30-second wait.
    close(ready[1]);
    std::string number;
    pollfd wait_for{ready[0], POLLIN, 0};
    // A generous wait for the server to start: the number ends with a newline.
    while (number.find('\n') == std::string::npos && poll(&wait_for, 1, 30000) > 0) {
        char buffer[16];
        const ssize_t got = read(ready[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        number.append(buffer, static_cast<std::size_t>(got));
    }
    close(ready[0]);
    if (number.find('\n') == std::string::npos)
        throw std::runtime_error("Xvfb did not start");
    // "42" and a newline become ":42".
    display_ = ":" + number.substr(0, number.find('\n'));
    setenv("DISPLAY", display_.c_str(), 1);
}

XServer::~XServer()
{
    unsetenv("DISPLAY");
    stop();
}

void XServer::stop()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        // Makes a second call harmless: the destructor calls stop() again after a test has ended
        // the server itself.
        pid_ = -1;
    }
}

int run_shell(const std::string& command_line)
{
    const int status = std::system(command_line.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run_shell(const std::string& command_line, std::string& out)
{
    out.clear();
    FILE* pipe = popen(command_line.c_str(), "r");
    if (!pipe)
        return -1;
    char buffer[4096];
    std::size_t got;
    // Appended by count, not as a C string, since an xwd dump contains zero bytes.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, got);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void close_window(unsigned long id)
{
    // The window may have gone already (the program ended on its own): that
    // is for the test to find, not a reason for Xlib to end the test.
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        throw std::runtime_error("cannot open the X display");
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = id;
    close.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, id, False, NoEventMask, &close);
    // Waits until the server has handled the event, so that a BadWindow error arrives while the
    // ignoring handler is still installed.
    XSync(display, False);
    XCloseDisplay(display);
    XSetErrorHandler(previous);
}

XImageDump parse_xwd(const std::string& bytes)
{
    // The header is big-endian CARD32s; the pixels follow the server's byte order.
    const std::uint32_t header_size = card32(bytes, 0, true);
    const std::uint32_t version = card32(bytes, 4, true);
    const std::uint32_t format = card32(bytes, 8, true);
    XImageDump image;
    image.width = static_cast<int>(card32(bytes, 16, true));
    image.height = static_cast<int>(card32(bytes, 20, true));
    const bool pixels_big_endian = card32(bytes, 28, true) != 0;
    const std::uint32_t bits_per_pixel = card32(bytes, 44, true);
    const std::uint32_t bytes_per_line = card32(bytes, 48, true);
    const std::uint32_t red = card32(bytes, 56, true), green = card32(bytes, 60, true),
                        blue = card32(bytes, 64, true);
    const std::uint32_t colours = card32(bytes, 76, true);
    if (version != 7 || format != 2 || bits_per_pixel != 32)
        throw std::runtime_error("xwd dump not a 32-bit ZPixmap");
    // The colour table, 12 bytes an entry, lies between header and pixels: a 107-byte header with
    // 256 colours puts the first pixel at 3179.
    const std::size_t pixels_at = header_size + colours * 12;
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            // Rows are stepped by bytes_per_line, not width * 4, because a row may end in padding.
            const std::uint32_t pixel =
                card32(bytes, pixels_at + y * bytes_per_line + x * 4, pixels_big_endian);
            image.rgb[y * image.width + x] =
                (channel(pixel, red) << 16) | (channel(pixel, green) << 8) | channel(pixel, blue);
        }
    return image;
}

}  // namespace testing_support
