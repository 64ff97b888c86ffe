// A paste of 35 rows into an empty table, in-process: from the paste taken
// off the key queue to the program waiting with its last frame presented
// (the 640 x 480 colour numbers copied out, as a front end does when no key
// waits). Beside it, in the same run, the peer: the same converted keys typed
// ahead by hand into the same queue; and what deciding the paste alone costs
// (cleaning, NFC, the rows, code page 866). Prints the ratios.
#include "catalogue/commands.hpp"
#include "frontends/keys/key_queue.hpp"
#include "frontends/text/paste.hpp"
#include "seam/frontend.hpp"
#include "record/record.hpp"
#include "bench/ratio_reporter.hpp"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <string>

namespace {

// 35 rows as a spreadsheet gives them: the heading, Cyrillic, letters the
// code page lacks, fields at the entry's lengths.
const std::string& rows_text()
{
    static const std::string text = [] {
        std::string t = "Num\tName\tGodn\tGarant\tProiz\tTemperature\n";
        for (int i = 0; i < 35; ++i)
            t += std::to_string(i % 10) + "\tМолоко пастеризованное " + std::to_string(i) +
                 "\t10d\t2 недели\tCrème Co\t+4\n";
        return t;
    }();
    return text;
}

class QueueFrontend final : public gfx::Frontend {
public:
    std::optional<std::uint8_t> wait_key(const gfx::Surface& screen) override
    {
        while (const std::optional<frontends::KeyQueue::Next> next = queue.pop())
            if (next->kind == frontends::KeyQueue::Next::Kind::key)
                return next->value;
        // Nothing waits: the frame is presented, and the session ends.
        std::memcpy(frame_.data(), screen.pixels().data(), frame_.size());
        benchmark::DoNotOptimize(frame_.data());
        return std::nullopt;
    }
    void show_prompt(std::string_view prompt) override { queue.prompt_shown(!prompt.empty()); }
    void show_table(std::span<const gfx::RowText> rows) override { queue.table_shown(rows); }

    frontends::KeyQueue queue;

private:
    std::array<std::uint8_t, gfx::screen_width * gfx::screen_height> frame_{};
};

void run_session(QueueFrontend& frontend)
{
    gfx::attach_frontend(&frontend);
    catalogue_main();
    gfx::attach_frontend(nullptr);
}

void paste_35_rows(benchmark::State& state)
{
    for (auto _ : state) {
        reset_record_table();
        QueueFrontend frontend;
        frontend.queue.push_paste(rows_text());
        run_session(frontend);
    }
}
BENCHMARK(paste_35_rows)->Unit(benchmark::kMicrosecond);

void typed_35_rows(benchmark::State& state)
{
    const std::string codes = frontends::type_paste(rows_text(), false, 0).codes;
    for (auto _ : state) {
        reset_record_table();
        QueueFrontend frontend;
        for (const char c : codes)
            frontend.queue.push_key(static_cast<std::uint8_t>(c));
        run_session(frontend);
    }
    state.counters["keys"] = static_cast<double>(codes.size());
}
BENCHMARK(typed_35_rows)->Unit(benchmark::kMicrosecond);

void deciding_the_paste(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(frontends::type_paste(rows_text(), false, 0));
}
BENCHMARK(deciding_the_paste)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The program's messages would go to standard error; a paste gives none.
    bench::RatioReporter reporter({{"paste_35_rows", "typed_35_rows"},
                                   {"deciding_the_paste", "typed_35_rows"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
