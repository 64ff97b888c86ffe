// The console report, plus the ratio of each benchmark to the floor it is
// measured against in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Prints "work / floor" after the run for each pair, by benchmark name.
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> pairs)
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular), pairs_(std::move(pairs))
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions, the median stands for the benchmark.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Iteration || median)
                real_time_[run.run_name.function_name] = run.real_accumulated_time /
                                                         static_cast<double>(run.iterations);
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const auto& [work, floor] : pairs_) {
            const auto w = real_time_.find(work), f = real_time_.find(floor);
            if (w == real_time_.end() || f == real_time_.end() || f->second <= 0)
                continue;
            std::printf("ratio %s / %s = %.2f  (%.2f us against %.2f us)\n", work.c_str(),
                        floor.c_str(), w->second / f->second, w->second * 1e6, f->second * 1e6);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
    std::map<std::string, double> real_time_;  // seconds per iteration
};

}  // namespace bench
