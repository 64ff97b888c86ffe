// Text drawing against a plain pixel-by-pixel painter: the same pixels in the
// same colours, glyphs wholly inside the clip and cut by its edges alike,
// every other pixel as it was.
#include "graphics/glyph_runs.hpp"
#include "graphics/graphics.hpp"
#include "graphics/test_hook.hpp"
#include "tests/support/case_names.hpp"
#include "tests/support/program_fixture.hpp"
#include "tests/support/reference.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <ostream>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct ViewportCase {
    const char* what;
    gfx::Rect viewport;
    int clip;
};

const ViewportCase viewport_cases[] = {
    {"the whole screen", gfx::screen_rect, 1},
    {"the list viewport", {0, 40, 639, 430}, 2},
    {"a small viewport, clipped", {13, 101, 77, 117}, 1},
    {"a small viewport, cut only at the screen edge", {13, 101, 77, 117}, 0},
    {"the bottom right corner", {600, 470, 639, 479}, 1},
};

void PrintTo(const ViewportCase& c, std::ostream* os) { *os << c.what; }

// A screen full of colours 1-15, so that a pixel painted or left alone shows.
void paint_pattern()
{
    static const std::vector<std::uint8_t> pattern = [] {
        std::vector<std::uint8_t> p(gfx::screen_width * gfx::screen_height);
        for (std::size_t i = 0; i < p.size(); ++i)
            p[i] = static_cast<std::uint8_t>(1 + (i * 7 + i / gfx::screen_width) % 15);
        return p;
    }();
    static gfx::Surface patterned;
    std::memcpy(patterned.pixels_for_writing().data(), pattern.data(), pattern.size());
    gfx::replace_screen_for_test(patterned);
}

// Every position within 9 pixels of one of `edges`, and a few in between.
std::vector<int> positions(int from, int to, std::initializer_list<int> edges)
{
    std::vector<int> out;
    for (int p = from; p <= to; ++p) {
        bool near = false;
        for (int e : edges)
            near = near || (p >= e - 9 && p <= e + 9);
        if (near || p % 23 == 0)
            out.push_back(p);
    }
    return out;
}

// The pixel-by-pixel painting of `text` at viewport point (x, y).
void reference_text(std::vector<std::uint8_t>& out, const ViewportCase& c, int x, int y,
                    const std::string& text, std::uint8_t colour)
{
    const gfx::Rect cut = c.clip ? gfx::intersect(c.viewport, gfx::screen_rect) : gfx::screen_rect;
    testing_support::for_each_glyph_pixel(
        text, c.viewport.left + x, c.viewport.top + y, cut,
        [&](int sx, int sy) { out[static_cast<std::size_t>(sy * gfx::screen_width + sx)] = colour; });
}

class TextDrawing : public testing_support::ProgramTest,
                    public testing::WithParamInterface<ViewportCase> {};

TEST_P(TextDrawing, PaintsWhatThePixelByPixelPainterPaints)
{
    const ViewportCase& c = GetParam();
    const std::string texts[] = {"Wg", std::string(29, '\xdb'), "A b\x80\xef", " ", ""};
    const int width = c.viewport.right - c.viewport.left + 1;
    const int height = c.viewport.bottom - c.viewport.top + 1;
    setviewport(c.viewport.left, c.viewport.top, c.viewport.right, c.viewport.bottom, c.clip);
    int colour = 1;
    for (const std::string& text : texts) {
        const int length = 8 * static_cast<int>(text.size());
        for (int y : positions(-9, height + 1, {0, height - 8}))
            for (int x : positions(-length - 9, width + 1, {-length, 0, width - length, width - 8})) {
                paint_pattern();
                colour = colour % 15 + 1;
                setcolor(colour);
                const std::span<const std::uint8_t> before = gfx::screen().pixels();
                std::vector<std::uint8_t> expected(before.begin(), before.end());
                reference_text(expected, c, x, y, text, static_cast<std::uint8_t>(colour));
                outtextxy(x, y, text.c_str());
                const std::span<const std::uint8_t> after = gfx::screen().pixels();
                ASSERT_EQ(std::memcmp(after.data(), expected.data(), expected.size()), 0)
                    << "\"" << text << "\" at (" << x << ", " << y << ")";
            }
    }
}

INSTANTIATE_TEST_SUITE_P(Viewports, TextDrawing, testing::ValuesIn(viewport_cases),
                         test_support::NamedByWhat{});

// Random texts (any code but 0, up to 90 glyphs, past the screen's width),
// colours, viewports with and without clipping, and positions, half of them
// within a glyph of a clip edge, over a screen of random colours: the drawing
// calls leave what the pixel-by-pixel painter paints, and nothing else. The
// seed is fixed, so that a failure comes back.
class RandomTextDrawing : public testing_support::ProgramTest {};

TEST_F(RandomTextDrawing, PaintsWhatThePixelByPixelPainterPaints)
{
    std::mt19937 random(20270103);
    const auto number = [&](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
    std::vector<std::uint8_t> background(gfx::screen_width * gfx::screen_height);
    for (std::uint8_t& pixel : background)
        pixel = static_cast<std::uint8_t>(number(0, 15));
    gfx::Surface start;
    std::memcpy(start.pixels_for_writing().data(), background.data(), background.size());
    for (int round = 0; round < 10000; ++round) {
        ViewportCase c = {"random", gfx::screen_rect, number(0, 1)};
        if (number(0, 3) != 0) {
            const int left = number(0, gfx::screen_width - 1), top = number(0, gfx::screen_height - 1);
            c.viewport = {left, top, number(left, gfx::screen_width - 1), number(top, gfx::screen_height - 1)};
        }
        const gfx::Rect cut = c.clip ? c.viewport : gfx::screen_rect;
        std::string text(static_cast<std::size_t>(number(0, 90)), ' ');
        for (char& ch : text)
            ch = static_cast<char>(number(1, 255));
        const int length = 8 * static_cast<int>(text.size());
        // A screen position: anywhere the text may still show, or near an edge.
        int sx = number(cut.left - length - 8, cut.right + 8), sy = number(cut.top - 9, cut.bottom + 9);
        if (number(0, 1)) {
            const int edges_x[] = {cut.left, cut.right - length + 1, cut.left - length, cut.right};
            const int edges_y[] = {cut.top, cut.bottom - 7, cut.top - 8, cut.bottom};
            sx = edges_x[number(0, 3)] + number(-8, 8);
            sy = edges_y[number(0, 3)] + number(-8, 8);
        }
        const int colour = number(0, 15);

        gfx::replace_screen_for_test(start);
        setviewport(c.viewport.left, c.viewport.top, c.viewport.right, c.viewport.bottom, c.clip);
        setcolor(colour);
        std::vector<std::uint8_t> expected = background;
        const int x = sx - c.viewport.left, y = sy - c.viewport.top;
        reference_text(expected, c, x, y, text, static_cast<std::uint8_t>(colour));
        outtextxy(x, y, text.c_str());
        const std::span<const std::uint8_t> after = gfx::screen().pixels();
        ASSERT_EQ(std::memcmp(after.data(), expected.data(), expected.size()), 0)
            << "round " << round << ": " << text.size() << " glyphs in colour " << colour << " at ("
            << x << ", " << y << ") of the viewport (" << c.viewport.left << ", " << c.viewport.top
            << ")-(" << c.viewport.right << ", " << c.viewport.bottom << "), clip " << c.clip;
    }
}

// The run painter against the pixel-by-pixel painter, on runs of every
// length up to 13, with every set of glyph rows the clip can leave, ending
// at the screen's last pixel too: the same pixels, and nothing past the run
// touched.
TEST(GlyphRuns, PaintWhatThePixelByPixelPainterPaints)
{
    constexpr int width = gfx::screen_width, height = gfx::screen_height;
    std::vector<std::uint8_t> pattern(width * height);
    for (std::size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<std::uint8_t>(1 + (i * 7 + i / width) % 15);
    // Every code in turn, so that all 256 glyphs are painted.
    unsigned char codes[13];
    int next_code = 0;
    const struct {
        int first_row, last_row;
    } row_sets[] = {{0, 7}, {0, 0}, {7, 7}, {2, 5}, {0, 6}, {1, 7}};
    for (int count = 0; count <= 13; ++count)
        for (const auto& rows : row_sets)
            for (const bool at_the_end : {false, true}) {
                for (int k = 0; k < count; ++k)
                    codes[k] = static_cast<unsigned char>(next_code++ % 256);
                const auto colour = static_cast<std::uint8_t>(count % 15 + 1);
                // At the end: the run's last pixel is the screen's last.
                const int x = at_the_end ? width - 8 * count : 3 + 5 * count;
                const int y = at_the_end ? height - 1 - rows.last_row : 17;
                std::vector<std::uint8_t> expected = pattern, painted = pattern;
                const std::string_view text(reinterpret_cast<const char*>(codes), count);
                const gfx::Rect rows_painted = {x, y + rows.first_row, width - 1, y + rows.last_row};
                testing_support::for_each_glyph_pixel(text, x, y, rows_painted, [&](int px, int py) {
                    expected[py * width + px] = colour;
                });
                gfx::paint_glyph_run({painted.data() + (y + rows.first_row) * width + x, codes,
                                      count, rows.first_row, rows.last_row, colour});
                ASSERT_EQ(painted, expected) << count << " glyphs, rows " << rows.first_row << "-"
                                             << rows.last_row << (at_the_end ? ", at the end" : "");
            }
}

}  // namespace
