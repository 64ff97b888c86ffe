// Bringing back a session of 10 000 keys (--resume=FILE), in its two steps,
// beside the same keys as a plain headless session in the same run (each
// says its keys a second as items_per_second: at least a million wanted):
//   find:   the journal read and replayed in this process, headless, to
//           find the key that ended it and the entries left (keys_to_resume)
//   replay: the program given the keys again through the replay, the new
//           journal starting with them (written and synced once), up to the
//           window's first wait
//   whole:  both, as --resume does before the window waits for a key
// The journals lie under $TMPDIR (else /tmp), on a disk where that is one:
// the sync is part of the cost.
#include "bench/ratio_reporter.hpp"
#include "catalogue/commands.hpp"
#include "catalogue/resume.hpp"
#include "frontends/wrappers/journal.hpp"
#include "frontends/wrappers/replay.hpp"
#include "seam/frontend.hpp"
#include "graphics/graphics.hpp"
#include "record/record.hpp"
#include "tests/support/scratch_dir.hpp"
#include "tests/support/session_keys.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t journal_length = 10000;

const std::vector<std::uint8_t>& journal_keys()
{
    static const std::vector<std::uint8_t> keys = [] {
        const std::string all = testing_support::session_keys(journal_length).keys;
        return std::vector<std::uint8_t>(all.begin(), all.begin() + journal_length);
    }();
    return keys;
}

std::string scratch, journal_path;

void leave_scratch() { testing_support::remove_tree(scratch); }

// The window, once the keys brought back are read: nothing typed yet.
class IdleWindow final : public gfx::Frontend {
public:
    std::optional<std::uint8_t> wait_key(const gfx::Surface&) override { return std::nullopt; }
};

// The keys from memory, as a key script gives them; told as a replay, so
// that its saves write nothing either (the work compared is the program's).
class MemoryKeys final : public gfx::Frontend {
public:
    explicit MemoryKeys(const std::vector<std::uint8_t>& keys) : keys_(keys) {}
    std::optional<std::uint8_t> wait_key(const gfx::Surface&) override
    {
        if (next_ == keys_.size())
            return std::nullopt;
        return keys_[next_++];
    }
    bool replaying() const override { return true; }

private:
    const std::vector<std::uint8_t>& keys_;
    std::size_t next_ = 0;
};

void run(gfx::Frontend& frontend)
{
    reset_record_table();
    gfx::attach_frontend(&frontend);
    catalogue_main();
    gfx::attach_frontend(nullptr);
}

std::vector<std::uint8_t> find()
{
    std::vector<std::uint8_t> keys;
    std::string problem;
    std::vector<std::string> unread;
    if (!catalogue::keys_to_resume(journal_path, keys, problem, unread)) {
        std::printf("bench_resume: %s\n", problem.c_str());
        std::exit(1);
    }
    return keys;
}

void replay(std::vector<std::uint8_t> keys)
{
    auto journal = std::make_unique<frontends::Journal>(std::make_unique<IdleWindow>(),
                                                        scratch + "/state", "");
    journal->begin_with(keys);
    frontends::Journal& kept = *journal;
    frontends::Replay resumed(std::move(journal), std::move(keys));
    run(resumed);
    // The next round's journal gets the same name (the same second, the same process).
    unlink(kept.path().c_str());
}

void resume_find(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(find());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * journal_length));
}
BENCHMARK(resume_find)->Unit(benchmark::kMillisecond)->UseRealTime();

void resume_replay(benchmark::State& state)
{
    const std::vector<std::uint8_t> keys = find();
    for (auto _ : state)
        replay(keys);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * journal_length));
}
BENCHMARK(resume_replay)->Unit(benchmark::kMillisecond)->UseRealTime();

void resume_whole(benchmark::State& state)
{
    for (auto _ : state)
        replay(find());
}
BENCHMARK(resume_whole)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peer: the same keys as a plain headless session, saves off.
void plain_session(benchmark::State& state)
{
    for (auto _ : state) {
        MemoryKeys keys(journal_keys());
        run(keys);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * journal_length));
}
BENCHMARK(plain_session)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        scratch = testing_support::make_scratch_dir(testing_support::ScratchPlace::temporary_files,
                                                    "catalogue-bench");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_resume: %s\n", e.what());
        return 1;
    }
    std::atexit(leave_scratch);
    journal_path = scratch + "/session.keys";
    const std::vector<std::uint8_t>& keys = journal_keys();
    std::ofstream(journal_path, std::ios::binary)
        .write(reinterpret_cast<const char*>(keys.data()), static_cast<std::streamsize>(keys.size()));
    // Saves (none happen in a replay) and the program's messages ("The table
    // is full.") go nowhere: a terminal's speed is no part of the program's.
    if (chdir(scratch.c_str()) != 0 || !std::freopen("/dev/null", "w", stderr))
        return 1;
    gfx::on_closegraph(nullptr);

    bench::RatioReporter reporter({{"resume_whole", "plain_session"},
                                   {"resume_find", "plain_session"},
                                   {"resume_replay", "plain_session"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
