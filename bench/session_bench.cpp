// A whole headless session of about 100 000 keys through the key-script front
// end: rounds of 35 additions, the three sorts, saves and deletions, the saves
// going to a scratch directory on tmpfs (/dev/shm). Reports keys per second
// and the time per key.
//
//   bench_session [benchmark options]
//   bench_session --write-keys FILE   writes the session's keys and exits
#include "catalogue/commands.hpp"
#include "record/record.hpp"
#include "graphics/graphics.hpp"
#include "frontends/script/key_script.hpp"
#include "tests/support/scratch_dir.hpp"
#include "tests/support/session_keys.hpp"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {

constexpr std::size_t session_length = 100000;

const testing_support::SessionKeys& session()
{
    static const testing_support::SessionKeys keys = testing_support::session_keys(session_length);
    return keys;
}

bool write_keys(const char* path)
{
    std::FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    const std::string& keys = session().keys;
    const bool ok = std::fwrite(keys.data(), 1, keys.size(), f) == keys.size();
    return std::fclose(f) == 0 && ok;
}

// The scratch directory: the key file, and where the saves go.
std::string scratch;

void leave_scratch() { testing_support::remove_tree(scratch); }

void whole_session(benchmark::State& state)
{
    const std::string keys_path = scratch + "/keys";
    if (!write_keys(keys_path.c_str())) {
        state.SkipWithError("cannot write the key file");
        return;
    }
    // The program's messages ("The table is full.", once a round) go nowhere:
    // a terminal's speed is no part of the program's.
    const int saved_stderr = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(null, STDERR_FILENO);
    close(null);
    gfx::on_closegraph(nullptr);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        reset_record_table();
        frontends::KeyScript script(files::UniqueFd(open(keys_path.c_str(), O_RDONLY | O_CLOEXEC)));
        gfx::attach_frontend(&script);
        catalogue_main();
        gfx::attach_frontend(nullptr);
    }
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
    dup2(saved_stderr, STDERR_FILENO);
    close(saved_stderr);

    const double keys = static_cast<double>(session().keys.size());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(keys));
    state.counters["keys"] = keys;
    state.counters["rounds"] = session().rounds;
    state.counters["ns_per_key"] = elapsed.count() / (keys * static_cast<double>(state.iterations()));
}
BENCHMARK(whole_session)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write-keys") == 0) {
        if (!write_keys(argv[2])) {
            std::fprintf(stderr, "bench_session: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    try {
        scratch = testing_support::make_scratch_dir(testing_support::ScratchPlace::memory,
                                                    "catalogue-bench");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_session: %s\n", e.what());
        return 1;
    }
    std::atexit(leave_scratch);
    if (chdir(scratch.c_str()) != 0) {
        std::perror("bench_session: scratch directory");
        return 1;
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
