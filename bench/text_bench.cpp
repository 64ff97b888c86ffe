// Reading hostile text costs what reading plain text of its size costs: a
// 256 KiB storm of combining marks (a letter, then U+0301 and U+0316 in
// turn, the runs the old insertion sort took seconds over) against 256 KiB
// of plain rows, each read from its bytes to the keys of its paste, in the
// same run. Beside them a 1 MiB storm, to see the cost grow linearly.
// Prints the ratios.
#include "frontends/text/paste.hpp"
#include "bench/ratio_reporter.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr std::size_t kib = 1024;

// Rows as a spreadsheet gives them, until `size` bytes.
std::string plain_text(std::size_t size)
{
    std::string text = "Num\tName\tGodn\tGarant\tProiz\tTemperature\n";
    for (int i = 0; text.size() < size; ++i)
        text += std::to_string(i % 100) + "\tМолоко пастеризованное\t10d\t2 недели\tCrème Co\t+4\n";
    text.resize(size);
    return text;
}

// One row whose name is a letter and marks to the end: nearly all of the
// text one run of marks, classes 230 and 220 in turn.
std::string storm_text(std::size_t size)
{
    std::string text = "1\te";
    while (text.size() + 2 <= size)
        text += text.size() % 4 == 1 ? "\xCC\x81" : "\xCC\x96";
    return text;
}

void paste_of(benchmark::State& state, const std::string& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(frontends::type_paste(text, false, 0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void plain_256k(benchmark::State& state) { paste_of(state, plain_text(256 * kib)); }
void storm_256k(benchmark::State& state) { paste_of(state, storm_text(256 * kib)); }
void storm_1m(benchmark::State& state) { paste_of(state, storm_text(1024 * kib)); }
BENCHMARK(plain_256k)->Unit(benchmark::kMicrosecond);
BENCHMARK(storm_256k)->Unit(benchmark::kMicrosecond);
BENCHMARK(storm_1m)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::RatioReporter reporter({{"storm_256k", "plain_256k"}, {"storm_1m", "storm_256k"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
