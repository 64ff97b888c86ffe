// drawlist on a full table, every field at its longest, against the floor of
// the same work: the list's rows cleared and the same glyph rows copied in,
// ready made, into a surface of the program's own size.
#include "bench/ratio_reporter.hpp"
#include "record/record.hpp"
#include "graphics/font.hpp"
#include "graphics/graphics.hpp"
#include "screen/screen.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <span>

namespace {

constexpr int list_top = 40, list_bottom = 430;  // the list viewport's screen rows

template <std::size_t size>
void fill_field(char (&field)[size], int row, unsigned char first)
{
    for (std::size_t k = 0; k + 1 < size; ++k)
        field[k] = static_cast<char>(first + (row + k) % 26);
    field[size - 1] = '\0';
}

// 35 entries, every field as long as it can be: letters, or the full block
// (code 219), the glyph with every pixel set.
void full_table(bool blocks)
{
    reset_record_table();
    for (int i = 0; i < table_size; ++i) {
        ONE& e = list[i];
        const unsigned char upper = 'A', lower = 'a';
        fill_field(e.num, i, upper);
        fill_field(e.name, i, lower);
        fill_field(e.godn, i, upper);
        fill_field(e.garant, i, lower);
        fill_field(e.proiz, i, upper);
        fill_field(e.temper, i, lower);
        if (blocks)
            for (char* p = e.num; p < e.num + sizeof(ONE); ++p)
                if (*p)
                    *p = static_cast<char>(219);
    }
    number = table_size;
}

void start_screen()
{
    int driver = 0, mode = 0;
    initgraph(&driver, &mode, "");
    setscr();
    setcolor(14);
}

void drawlist_full_table(benchmark::State& state)
{
    start_screen();
    full_table(false);
    for (auto _ : state) {
        drawlist();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(drawlist_full_table);

void drawlist_full_table_blocks(benchmark::State& state)
{
    start_screen();
    full_table(true);
    for (auto _ : state) {
        drawlist();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(drawlist_full_table_blocks);

// Where screen.cpp puts each field of a row (x in the list viewport) and how
// many characters each holds at its longest.
struct Column {
    int x, characters;
};
constexpr Column columns[] = {{0, sizeof(ONE::num) - 1},      {70, sizeof(ONE::name) - 1},
                              {200, sizeof(ONE::godn) - 1},   {320, sizeof(ONE::garant) - 1},
                              {420, sizeof(ONE::proiz) - 1},  {520, sizeof(ONE::temper) - 1}};
constexpr int row_spacing = 10;

// The floor of a redraw: the same rows cleared, then the same glyph rows
// written, copied from the picture drawlist leaves (each field's 8 pixel rows
// as one memcpy each), into a surface of the program's own size. Checked to
// give drawlist's picture, so that it does the same work.
void floor_clear_and_copy(benchmark::State& state, bool blocks)
{
    start_screen();
    full_table(blocks);
    drawlist();
    static gfx::Surface drawn;
    drawn = gfx::screen();
    const std::uint8_t* const from = drawn.pixels().data();
    static gfx::Surface scratch;
    scratch = drawn;
    std::uint8_t* const to = scratch.pixels_for_writing().data();
    const std::size_t list_bytes = (list_bottom - list_top + 1) * gfx::screen_width;
    const auto redraw = [&] {
        std::memset(to + list_top * gfx::screen_width, 0, list_bytes);
        for (int i = 0; i < table_size; ++i)
            for (const Column& column : columns)
                for (int r = 0; r < gfx::glyph_height; ++r) {
                    const std::size_t at = (list_top + row_spacing * i + r) * gfx::screen_width + column.x;
                    std::memcpy(to + at, from + at, gfx::glyph_width * column.characters);
                }
    };
    std::memset(to + list_top * gfx::screen_width, 5, list_bytes);  // not what drawlist leaves
    redraw();
    if (!std::equal(drawn.pixels().begin(), drawn.pixels().end(), scratch.pixels().begin())) {
        state.SkipWithError("the floor does not leave drawlist's picture");
        return;
    }
    for (auto _ : state) {
        redraw();
        benchmark::ClobberMemory();
    }
}

void floor_full_table(benchmark::State& state) { floor_clear_and_copy(state, false); }
BENCHMARK(floor_full_table);

void floor_full_table_blocks(benchmark::State& state) { floor_clear_and_copy(state, true); }
BENCHMARK(floor_full_table_blocks);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::RatioReporter reporter({{"drawlist_full_table", "floor_full_table"},
                                   {"drawlist_full_table_blocks", "floor_full_table_blocks"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
