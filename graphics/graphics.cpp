// The drawing calls. Each public call translates viewport coordinates to the
// screen and clips; the inner routines take clipped screen coordinates.
#include "graphics/graphics.hpp"

#include "graphics/font.hpp"
#include "graphics/graphics_state.hpp"
#include "graphics/glyph_runs.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace gfx {

// The screen and the drawing state, seen also by the tests' hooks
// (graphics/test_hook.cpp), which the program itself does not link.
namespace internal {
Surface the_screen;
DrawingState state;
}  // namespace internal

namespace {

using internal::state;
using internal::the_screen;
std::function<void(const Surface&)> closegraph_hook;

constexpr int vga_driver = 9;
constexpr int vga_hi_mode = 2;

void require_graphics()
{
    if (!state.open)
        graphics_not_initialized();
}

// Where drawing is cut: the viewport with clipping on, else the screen.
Rect clip_rect() { return state.clip ? intersect(state.viewport, screen_rect) : screen_rect; }

void plot_clipped(int x, int y, const Rect& clip, std::uint8_t colour)
{
    if (clip.contains(x, y))
        the_screen.plot(x, y, colour);
}

// Bresenham between two screen points, `thickness` pixels across the major axis.
void draw_line(int x1, int y1, int x2, int y2, int thickness, std::uint8_t colour)
{
    const Rect clip = clip_rect();
    const int half = thickness / 2;
    if (y1 == y2) {
        const Rect band = intersect({std::min(x1, x2), y1 - half, std::max(x1, x2), y1 + half}, clip);
        if (!band.empty())
            the_screen.fill(band, colour);
        return;
    }
    const int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    const int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    const bool x_major = dx >= -dy;
    int err = dx + dy;
    for (;;) {
        for (int k = -half; k <= half; ++k) {
            if (x_major)
                plot_clipped(x1, y1 + k, clip, colour);
            else
                plot_clipped(x1 + k, y1, clip, colour);
        }
        if (x1 == x2 && y1 == y2)
            break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

// Paints the set pixels of each glyph of `text` with its top-left corner at
// screen point (x, y); nothing else changes. The glyphs wholly inside the
// clip rectangle go as one run (glyph_runs.hpp); one cut by the clip edge
// pixel by pixel.
void draw_text(int x, int y, const char* text, std::uint8_t colour)
{
    const Rect clip = clip_rect();
    if (y > clip.bottom || y + glyph_height - 1 < clip.top || x > clip.right)
        return;
    const int first_row = std::max(0, clip.top - y);
    const int last_row = std::min(glyph_height - 1, clip.bottom - y);
    // Glyph k lies at x + 8k. Those that reach into the clip are
    // [first_shown, shown), of which [whole_begin, whole_end) lie wholly
    // inside. In 64 bits, since x may lie far off the screen.
    const std::int64_t from_left = std::int64_t{clip.left} - x, to_right = std::int64_t{clip.right} - x;
    const auto shown = static_cast<std::int64_t>(
        strnlen(text, static_cast<std::size_t>(to_right / glyph_width + 1)));
    const std::int64_t first_shown = std::min(shown, from_left > 0 ? from_left / glyph_width : 0);
    const std::int64_t whole_begin =
        std::min(shown, from_left > 0 ? (from_left + glyph_width - 1) / glyph_width : 0);
    const std::int64_t whole_end = std::max(whole_begin, std::min(shown, (to_right + 1) / glyph_width));
    if (first_shown == shown)
        return;

    // Every glyph from first_shown on lies at least partly on the screen.
    std::uint8_t* const pixels = the_screen.pixels_for_writing().data();
    const auto* codes = reinterpret_cast<const unsigned char*>(text);
    const auto paint_cut = [&](std::int64_t k) {
        const int left = x + glyph_width * static_cast<int>(k);
        const Glyph& glyph = font8x8[codes[k]];
        // Only the columns inside, and no address is formed outside the
        // screen (left may lie left of it).
        const int first_col = std::max(0, clip.left - left);
        const int last_col = std::min(glyph_width - 1, clip.right - left);
        for (int r = first_row; r <= last_row; ++r) {
            std::uint8_t* row = pixels + (y + r) * screen_width;
            for (int col = first_col; col <= last_col; ++col)
                if (glyph[r] & (0x80 >> col))
                    row[left + col] = colour;
        }
    };
    for (std::int64_t k = first_shown; k < whole_begin; ++k)
        paint_cut(k);
    if (whole_begin < whole_end)
    {
        const int left = x + glyph_width * static_cast<int>(whole_begin);
        paint_glyph_run({pixels + (y + first_row) * screen_width + left, codes + whole_begin,
                         static_cast<int>(whole_end - whole_begin), first_row, last_row, colour});
    }
    for (std::int64_t k = whole_end; k < shown; ++k)
        paint_cut(k);
}

}  // namespace

const Surface& screen() { return the_screen; }

void on_closegraph(std::function<void(const Surface&)> hook) { closegraph_hook = std::move(hook); }

ClosegraphHook::ClosegraphHook(std::function<void(const Surface&)> hook)
    : previous_(std::exchange(closegraph_hook, std::move(hook)))
{
}
ClosegraphHook::~ClosegraphHook() { closegraph_hook = std::move(previous_); }

GraphicsPutAside::GraphicsPutAside()
    : screen_(std::make_unique<Surface>(the_screen)),
      state_(std::exchange(state, DrawingState{})),
      hook_(std::exchange(closegraph_hook, nullptr))
{
    the_screen.clear();
}

GraphicsPutAside::~GraphicsPutAside()
{
    the_screen = *screen_;
    // Its version goes on from the one put aside: a front end that showed
    // the picture then presents it again, to the same pixels.
    the_screen.pixels_for_writing();
    state = state_;
    closegraph_hook = std::move(hook_);
}

void print_graphics_not_initialized()
{
    std::fputs("\nGraphics Error: Graphics not initialized (use 'initgraph')\n\n", stdout);
    std::fflush(stdout);
}

void graphics_not_initialized()
{
    print_graphics_not_initialized();
    std::exit(255);
}

}  // namespace gfx

using gfx::internal::state;
using gfx::internal::the_screen;

void initgraph(int* driver, int* mode, const char* /*driver_directory*/)
{
    the_screen.clear();
    state = gfx::DrawingState{};
    state.open = true;
    if (driver)
        *driver = gfx::vga_driver;
    if (mode)
        *mode = gfx::vga_hi_mode;
}

void closegraph()
{
    if (!state.open)
        return;
    if (gfx::closegraph_hook)
        gfx::closegraph_hook(the_screen);
    the_screen.clear();
    state = gfx::DrawingState{};
}

void setviewport(int left, int top, int right, int bottom, int clip)
{
    gfx::require_graphics();
    // A viewport that does not lie on the screen is refused; the old one stays.
    if (left < 0 || top < 0 || right >= gfx::screen_width || bottom >= gfx::screen_height ||
        left > right || top > bottom)
        return;
    state.viewport = {left, top, right, bottom};
    state.clip = clip != 0;
    state.x = state.y = 0;
}

void clearviewport()
{
    gfx::require_graphics();
    the_screen.fill(state.viewport, 0);
    state.x = state.y = 0;
}

void setbkcolor(int colour)
{
    gfx::require_graphics();
    if (colour >= 0 && colour < gfx::colour_count)
        the_screen.set_palette_entry(0, gfx::vga_palette[colour]);
}

void setlinestyle(int /*style*/, unsigned /*pattern*/, int thickness)
{
    state.thickness = thickness >= 3 ? 3 : 1;
}

void setcolor(int colour) { state.colour = colour & (gfx::colour_count - 1); }

void line(int x1, int y1, int x2, int y2)
{
    gfx::require_graphics();
    const int dx = state.viewport.left, dy = state.viewport.top;
    gfx::draw_line(x1 + dx, y1 + dy, x2 + dx, y2 + dy, state.thickness,
                   static_cast<std::uint8_t>(state.colour));
}

void outtext(const char* text)
{
    gfx::require_graphics();
    gfx::draw_text(state.x + state.viewport.left, state.y + state.viewport.top, text,
                   static_cast<std::uint8_t>(state.colour));
    state.x += gfx::glyph_width * static_cast<int>(std::strlen(text));
}

void outtextxy(int x, int y, const char* text)
{
    gfx::require_graphics();
    gfx::draw_text(x + state.viewport.left, y + state.viewport.top, text,
                   static_cast<std::uint8_t>(state.colour));
}
