// A private X server for tests of the real window, and what a person at it
// does: type with xdotool, look with xwd, close the window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

// Whether Xvfb, xdotool and xwd can be run; `missing` names the first that cannot.
bool x_tools_present(std::string& missing);

// An Xvfb server of its own on a free display number, DISPLAY set to it for
// this process and its children while it runs; its screen `screen` as Xvfb
// takes it (WIDTHxHEIGHTxDEPTH).
class XServer {
public:
    // Throws std::runtime_error when the server does not come up.
    explicit XServer(const std::string& screen = "1280x1024x24");
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    const std::string& display() const { return display_; }
    // Ends the server now, as a crash or a logout would.
    void stop();

private:
    int pid_ = -1;
    std::string display_;
};

// Runs a shell command line; its exit status, -1 when it did not exit.
int run_shell(const std::string& command_line);
// The same, with its standard output.
int run_shell(const std::string& command_line, std::string& out);

// Closes window `id` as a window manager's close button does (WM_DELETE_WINDOW).
void close_window(unsigned long id);

// A window's or the root's picture as 0xRRGGBB values, row by row.
struct XImageDump {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t at(int x, int y) const { return rgb[y * width + x]; }
};

// Parses the output of xwd; throws std::runtime_error on a form it cannot read.
XImageDump parse_xwd(const std::string& bytes);

}  // namespace testing_support
