// The drawing calls: clipping, thick lines, transparent text, clearing and the
// current position.
#include "graphics/graphics.hpp"
#include "graphics/test_hook.hpp"
#include "tests/support/case_names.hpp"
#include "tests/support/program_fixture.hpp"
#include "tests/support/reference.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <ostream>
#include <set>
#include <utility>

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Both edges are included, so rect(0, 19, 639, 21) is three full rows, 1920 pixels. A right edge
// below the left, or a bottom above the top, gives an empty set.
Pixels rect(int left, int top, int right, int bottom)
{
    Pixels out;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            out.insert({x, y});
    return out;
}

// Tests compare sets of screen positions, so a missing pixel fails as surely as a stray one. The
// sets carry no colour, and paint in colour 0 does not show in them; tests that care about the
// colour read the pixel itself.
class GraphicsTest : public testing_support::ProgramTest {
protected:
    // Screen pixels that are not colour 0.
    Pixels painted() const
    {
        Pixels out;
        for (int y = 0; y < gfx::screen_height; ++y)
            for (int x = 0; x < gfx::screen_width; ++x)
                if (screen().at(x, y) != 0)
                    out.insert({x, y});
        return out;
    }
    // Where glyph `code` sets pixels when drawn with its top-left at (x, y),
    // cut to `clip`.
    static Pixels glyph_pixels(unsigned char code, int x, int y, gfx::Rect clip = gfx::screen_rect)
    {
        Pixels out;
        const char text = static_cast<char>(code);
        // The text goes over as a pointer and a length of 1, since the single char has no
        // terminator after it.
        testing_support::for_each_glyph_pixel({&text, 1}, x, y, clip,
                                              [&](int px, int py) { out.insert({px, py}); });
        return out;
    }
};

TEST_F(GraphicsTest, StartsWithTheDocumentedState)
{
    const gfx::DrawingState& s = gfx::drawing_state();
    EXPECT_TRUE(s.open);
    EXPECT_EQ(s.viewport, gfx::screen_rect);
    EXPECT_TRUE(s.clip);
    EXPECT_EQ(s.colour, 15);
    EXPECT_EQ(s.thickness, 1);
    EXPECT_EQ(std::make_pair(s.x, s.y), std::make_pair(0, 0));
    EXPECT_TRUE(painted().empty());
    EXPECT_EQ(screen().palette(), gfx::vga_palette);
}

// The line's ends count from the viewport's top-left corner, while the expected pixels count from
// the screen's. With the viewport at (100, 50), a line at y 5 and thickness 3 must paint rows 54
// to 56.
struct LineCase {
    const char* what;
    gfx::Rect viewport;
    int clip;
    int thickness;
    int x1, y1, x2, y2;
    Pixels expected;  // screen pixels
};

// Printed (in ctest's names too) as what the case is, not as its bytes.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.what; }

class LineTest : public GraphicsTest, public testing::WithParamInterface<LineCase> {};

TEST_P(LineTest, PaintsExactlyTheExpectedPixels)
{
    const LineCase& c = GetParam();
    setviewport(c.viewport.left, c.viewport.top, c.viewport.right, c.viewport.bottom, c.clip);
    setlinestyle(0, 0, c.thickness);
    setcolor(11);
    line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(painted(), c.expected) << c.what;
    // The set comparison cannot tell colours apart, so one pixel is read back: the leftmost, and
    // the topmost of those. A case must therefore expect at least one pixel, or begin() has
    // nothing to point at.
    EXPECT_EQ(screen().at(c.expected.begin()->first, c.expected.begin()->second), 11);
    EXPECT_EQ(gfx::drawing_state().x, 0) << "a line leaves the current position";
}

// With clipping off the viewport still shifts the line: x from -5 to 30 in a viewport starting at
// 10 becomes 5 to 40, past both its sides. In the screen edge case y is 470 + 9 = 479, so the band
// would be 478 to 480 and row 480 is cut, as are the columns after 639.
const LineCase line_cases[] = {
    {"thin, whole screen", gfx::screen_rect, 1, 1, 0, 20, 639, 20, rect(0, 20, 639, 20)},
    {"thick covers y-1..y+1", gfx::screen_rect, 1, 3, 0, 20, 639, 20, rect(0, 19, 639, 21)},
    {"viewport-relative", {100, 50, 200, 90}, 1, 3, 0, 5, 10, 5, rect(100, 54, 110, 56)},
    {"clip on cuts at the viewport", {10, 10, 19, 19}, 1, 1, -5, 5, 30, 5, rect(10, 15, 19, 15)},
    {"clip on cuts the thick band", {10, 10, 19, 19}, 1, 3, 0, 0, 9, 0, rect(10, 10, 19, 11)},
    {"clip off cuts only at the screen", {10, 10, 19, 19}, 0, 1, -5, 5, 30, 5, rect(5, 15, 40, 15)},
    {"clip off, screen edge", {600, 470, 639, 479}, 0, 3, 0, 9, 100, 9, rect(600, 478, 639, 479)},
    {"vertical thick spreads sideways", gfx::screen_rect, 1, 3, 5, 0, 5, 3, rect(4, 0, 6, 3)},
    {"diagonal", gfx::screen_rect, 1, 1, 0, 0, 3, 3, Pixels{{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
};
INSTANTIATE_TEST_SUITE_P(Cases, LineTest, testing::ValuesIn(line_cases), test_support::NamedByWhat{});

TEST_F(GraphicsTest, TextPaintsOnlyTheGlyphsSetPixels)
{
    setcolor(2);
    // Row 3 runs through the glyphs, so text that also painted its background would wipe out this
    // colour between the strokes.
    line(0, 3, 639, 3);  // a row under the text, in another colour
    const Pixels under = rect(0, 3, 639, 3);
    setcolor(14);
    outtextxy(16, 0, "A B");

    Pixels glyphs = glyph_pixels('A', 16, 0);
    // The space takes the cell at 24, which puts B at 16 + 2 * 8 = 32. Nothing is added for the
    // space, so the line must show through it unbroken.
    const Pixels b = glyph_pixels('B', 32, 0);
    glyphs.insert(b.begin(), b.end());
    for (const auto& [x, y] : rect(0, 0, 639, 9)) {
        const int expected = glyphs.count({x, y}) ? 14 : under.count({x, y}) ? 2 : 0;
        ASSERT_EQ(screen().at(x, y), expected) << "at " << x << "," << y;
    }
    // If the reference gave no pixels, the loop above would pass for text that draws nothing.
    EXPECT_FALSE(glyphs.empty());
}

TEST_F(GraphicsTest, TextClipsToTheViewportOrOnlyToTheScreen)
{
    // This leaves 12 columns and 4 rows: the first W loses its lower half, and the second,
    // starting at 108, keeps just its 4 left columns.
    const gfx::Rect small = {100, 100, 111, 103};
    setviewport(small.left, small.top, small.right, small.bottom, 1);
    outtextxy(0, 0, "WW");
    Pixels cut = glyph_pixels('W', 100, 100, small);
    const Pixels cut_second = glyph_pixels('W', 108, 100, small);
    cut.insert(cut_second.begin(), cut_second.end());
    EXPECT_EQ(painted(), cut);

    // Clearing has to come before the viewport moves, while it still covers the first text;
    // otherwise those pixels would count in the second comparison.
    clearviewport();
    setviewport(630, 0, 639, 10, 0);
    outtextxy(-4, 0, "WW");  // off the viewport, partly off the screen
    // 630 - 4 puts the first W at 626, left of the viewport but drawn whole; the second starts at
    // 634 and loses the columns past 639.
    Pixels expected = glyph_pixels('W', 626, 0);
    const Pixels second = glyph_pixels('W', 634, 0);
    expected.insert(second.begin(), second.end());
    EXPECT_EQ(painted(), expected);
}

TEST_F(GraphicsTest, CurrentPositionFollowsEachCall)
{
    struct Step {
        const char* what;
        void (*call)();
        int x, y;
    };
    // The steps share one drawing state, so their order matters: "abc" moves to 24, "de" adds 16
    // to make 40, and the next two must leave that 40 alone.
    const Step steps[] = {
        {"outtext moves 8 a character", [] { outtext("abc"); }, 24, 0},
        {"again from there", [] { outtext("de"); }, 40, 0},
        {"outtextxy leaves it", [] { outtextxy(300, 300, "xyz"); }, 40, 0},
        {"line leaves it", [] { line(0, 0, 100, 100); }, 40, 0},
        {"setviewport resets it", [] { setviewport(10, 10, 100, 100, 1); }, 0, 0},
        {"outtext in a viewport", [] { outtext("q"); }, 8, 0},
        {"clearviewport resets it", [] { clearviewport(); }, 0, 0},
        {"an empty text stays", [] { outtext(""); }, 0, 0},
    };
    for (const Step& step : steps) {
        step.call();
        EXPECT_EQ(std::make_pair(gfx::drawing_state().x, gfx::drawing_state().y),
                  std::make_pair(step.x, step.y))
            << step.what;
    }
}

TEST_F(GraphicsTest, OuttextDrawsWhereThePositionStands)
{
    setviewport(0, 40, 639, 100, 1);
    outtext("ab");
    outtext("c");
    const Pixels expected = glyph_pixels('c', 16, 40);
    Pixels c_only;
    // "ab" fills columns 0 to 15, so what lies further right must be the second call's glyph and
    // nothing more.
    for (const auto& p : painted())
        if (p.first >= 16)
            c_only.insert(p);
    EXPECT_EQ(c_only, expected);
}

TEST_F(GraphicsTest, ClearviewportFillsTheViewportEdgesIncluded)
{
    setviewport(0, 0, 639, 479, 1);
    setcolor(5);
    for (int y = 0; y < 30; ++y)
        line(0, y, 639, y);
    // Clipping is off here, yet the clearing must stop at the viewport: 11 by 11 pixels go, since
    // both edges count.
    setviewport(10, 5, 20, 15, 0);
    clearviewport();
    Pixels expected = rect(0, 0, 639, 29);
    for (const auto& p : rect(10, 5, 20, 15))
        expected.erase(p);
    EXPECT_EQ(painted(), expected);
    EXPECT_EQ(gfx::drawing_state().colour, 5) << "clearing keeps the colour";
}

TEST_F(GraphicsTest, RefusedViewportKeepsTheOldOne)
{
    setviewport(10, 10, 20, 20, 1);
    // Moves the position to 8, so that a refused call which still reset it to 0 would be noticed.
    outtext("a");
    // Each rectangle breaks one rule: left below 0, right past 639, bottom past 479, left beyond
    // right.
    const gfx::Rect bad[] = {{-1, 0, 10, 10}, {0, 0, 640, 10}, {0, 0, 10, 480}, {20, 0, 10, 10}};
    for (const gfx::Rect& r : bad) {
        setviewport(r.left, r.top, r.right, r.bottom, 0);
        EXPECT_EQ(gfx::drawing_state().viewport, (gfx::Rect{10, 10, 20, 20}));
        EXPECT_TRUE(gfx::drawing_state().clip);
        EXPECT_EQ(gfx::drawing_state().x, 8);
    }
}

TEST_F(GraphicsTest, SetbkcolorChangesOnlyPaletteEntryZero)
{
    setcolor(4);
    line(0, 0, 10, 0);
    setbkcolor(4);
    gfx::Palette expected = gfx::vga_palette;
    expected[0] = gfx::vga_palette[4];
    EXPECT_EQ(screen().palette(), expected);
    EXPECT_EQ(screen().at(0, 0), 4) << "pixels keep their colour numbers";
    EXPECT_EQ(screen().at(0, 1), 0);
}

TEST_F(GraphicsTest, ClosegraphEmptiesTheScreenAfterItsHookSawIt)
{
    setcolor(9);
    line(0, 0, 639, 0);
    std::uint8_t seen = 0;
    gfx::on_closegraph([&seen](const gfx::Surface& s) { seen = s.at(5, 0); });
    closegraph();
    // The hook refers to the local variable above, so it must be removed before this test returns.
    gfx::on_closegraph(nullptr);
    EXPECT_EQ(seen, 9);
    EXPECT_TRUE(painted().empty());
    EXPECT_FALSE(gfx::drawing_state().open);
}

// A hook that captures its setter's locals is gone once they are: a
// closegraph after its scope (the program run again) calls the one before.
TEST_F(GraphicsTest, ClosegraphHookLastsForItsScopeThenTheOneBeforeIsBack)
{
    struct Case {
        const char* name;
        bool hook_before;
    };
    const Case cases[] = {{"no hook before", false}, {"a hook before", true}};
    for (const Case& c : cases) {
        int before_calls = 0, scoped_calls = 0;
        if (c.hook_before)
            gfx::on_closegraph([&before_calls](const gfx::Surface&) { ++before_calls; });
        {
            int dead_after_scope = 0;
            // Declared after the counter it captures, the hook is destroyed first and so never
            // outlives it.
            const gfx::ClosegraphHook hook([&](const gfx::Surface&) {
                ++scoped_calls;
                ++dead_after_scope;
            });
            initgraph(nullptr, nullptr, "");
            closegraph();
            EXPECT_EQ(dead_after_scope, 1) << c.name;
        }
        initgraph(nullptr, nullptr, "");
        closegraph();
        gfx::on_closegraph(nullptr);
        EXPECT_EQ(scoped_calls, 1) << c.name << ": the scoped hook ran after its scope";
        // One call, not two, when a hook was set before: the scoped hook stands in for it during
        // the scope instead of running beside it.
        EXPECT_EQ(before_calls, c.hook_before ? 1 : 0) << c.name;
    }
}

// The message goes to standard output, where the death test does not look:
// the dying child's standard output is pointed at the pipe the test reads,
// and its standard error at nothing, so the text is matched only if it went
// to standard output.
void draw_with_only_standard_output_read()
{
    // This must come first, while standard error is still the pipe the test reads; after the
    // second dup2 both streams would lead to /dev/null.
    dup2(STDERR_FILENO, STDOUT_FILENO);
    const int nothing = open("/dev/null", O_WRONLY);
    dup2(nothing, STDERR_FILENO);
    outtextxy(0, 0, "x");
}

TEST(GraphicsDeathTest, DrawingWithoutGraphicsEndsTheProgramWithTheClassicMessage)
{
    // This test has no fixture, so it makes sure itself that graphics are closed before the
    // drawing call.
    closegraph();
    // The anchors make the pattern cover the whole output, so extra text before or after the
    // message fails too.
    EXPECT_EXIT(draw_with_only_standard_output_read(), testing::ExitedWithCode(255),
                "^\nGraphics Error: Graphics not initialized \\(use 'initgraph'\\)\n\n$");
}

}  // namespace
