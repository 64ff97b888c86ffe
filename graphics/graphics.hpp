// The graphics and keyboard services the program draws and reads through, in
// the form of the classic PC graphics calls: a current viewport with its clip
// flag, a drawing colour, a line style, a current position, text in the 8 x 8
// font drawn transparently, and single keys without echo.
//
// Coordinates are pixels relative to the current viewport. With the clip flag
// 0 drawing is cut only at the screen edge, with any other value at the
// viewport edge.
#pragma once

#include "graphics/surface.hpp"

#include <functional>
#include <memory>

// Starts graphics on the 640 x 480, 16-colour screen: viewport the whole screen
// with clipping, colour 15, standard palette, solid 1-pixel lines, current
// position (0, 0), screen all colour 0. The driver is always found: *driver is
// set to the VGA driver (9) and *mode to its 640 x 480 mode (2).
void initgraph(int* driver, int* mode, const char* driver_directory);
// Leaves graphics: the screen goes empty and drawing stops.
void closegraph();

void setviewport(int left, int top, int right, int bottom, int clip);
// Fills the viewport, edges included, with colour 0; current position (0, 0).
void clearviewport();
// Palette entry 0 shows colour `colour`'s standard RGB from now on.
void setbkcolor(int colour);
// Solid lines only; thickness 3 draws three pixels across the line.
void setlinestyle(int style, unsigned pattern, int thickness);
void setcolor(int colour);
// Current position unchanged.
void line(int x1, int y1, int x2, int y2);
// Draws at the current position and moves it right by 8 pixels a character.
void outtext(const char* text);
// Draws with the text's top-left corner at (x, y); current position unchanged.
void outtextxy(int x, int y, const char* text);

// Waits for one key and returns its code, 0-255. An extended key gives 0 and
// then its scan code. When no key will ever come again (the key script ended,
// the window was closed) it throws gfx::InputClosed (seam/frontend.hpp).
// Declared here with the rest of the library's calls, as the program knows
// it; defined by the seam (seam/frontend.cpp), since the key comes from the
// attached front end, which this library knows nothing of.
int getch();

namespace gfx {

// What the calls above keep between them (tests read it through
// graphics/test_hook.hpp).
struct DrawingState {
    bool open = false;
    Rect viewport = screen_rect;
    bool clip = true;
    int colour = 15;
    int thickness = 1;
    int x = 0, y = 0;  // current position, viewport-relative
};

// The screen as the drawing calls left it.
const Surface& screen();

// Runs when closegraph is called, while the screen still shows the last picture.
void on_closegraph(std::function<void(const Surface&)> hook);

// A closegraph hook for as long as this lives; then the one before it again.
// A hook that captures its setter's locals goes with them, on every way out
// of their scope, so that no later closegraph (the program run again in the
// same process) calls into a dead frame.
class ClosegraphHook {
public:
    explicit ClosegraphHook(std::function<void(const Surface&)> hook);
    ~ClosegraphHook();
    ClosegraphHook(const ClosegraphHook&) = delete;
    ClosegraphHook& operator=(const ClosegraphHook&) = delete;

private:
    std::function<void(const Surface&)> previous_;
};

// What the drawing calls keep, the screen, the drawing state and the
// closegraph hook, put aside while this lives (graphics closed, no hook) and
// back as they were after: so that the program can be run on other keys in
// between (a dry run of an earlier session's) without a trace on this one.
class GraphicsPutAside {
public:
    GraphicsPutAside();
    ~GraphicsPutAside();
    GraphicsPutAside(const GraphicsPutAside&) = delete;
    GraphicsPutAside& operator=(const GraphicsPutAside&) = delete;

private:
    std::unique_ptr<Surface> screen_;  // 300 KB: not on the stack
    DrawingState state_;
    std::function<void(const Surface&)> hook_;
};

// The classic message of a graphics start that failed, on standard output.
void print_graphics_not_initialized();
// What a drawing call does when graphics was never started: the message, then
// the program ends with status 255.
[[noreturn]] void graphics_not_initialized();

}  // namespace gfx
