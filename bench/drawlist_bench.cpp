// drawlist on a full table, every field at its longest, against the floor of
// the same work: one memset of the same rows of the surface's own storage.
#include "bench/ratio_reporter.hpp"
#include "record/record.hpp"
#include "graphics/graphics.hpp"
#include "screen/screen.hpp"

#include <benchmark/benchmark.h>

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

void floor_memset_list_rows(benchmark::State& state)
{
    start_screen();
    // A surface of the program's own size, not the program's screen.
    static gfx::Surface scratch;
    std::uint8_t* rows = scratch.pixels_for_writing().data() + list_top * gfx::screen_width;
    const std::size_t bytes = (list_bottom - list_top + 1) * gfx::screen_width;
    for (auto _ : state) {
        std::memset(rows, 0, bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(floor_memset_list_rows);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::RatioReporter reporter({{"drawlist_full_table", "floor_memset_list_rows"},
                                   {"drawlist_full_table_blocks", "floor_memset_list_rows"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
