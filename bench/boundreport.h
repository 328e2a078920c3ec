// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Prints each goal of a benchmark program beside the runs it compares, in the same run:
// the measured case's real time over the sum of its references' real times, against the
// bound the case must stay within. With repetitions the median of each is compared.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace fern::bench {

struct Bound {
    std::string measured;                 // a benchmark's full name, e.g. "BM_List/100000"
    std::vector<std::string> references;  // added up
    double limit;                         // measured / references must be at most this
    std::string what;                     // what the goal is, for the reader
};

class BoundReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that a saved log reads plainly.
    explicit BoundReporter(std::vector<Bound> bounds)
        : ConsoleReporter(::isatty(1) ? OO_Defaults : OO_Tabular), bounds_(std::move(bounds)) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                times_[r.run_name.str()].push_back(r.GetAdjustedRealTime() /
                                                   benchmark::GetTimeUnitMultiplier(r.time_unit));
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n");
        for (const Bound& b : bounds_) {
            double measured = median(b.measured), reference = 0;
            bool known = measured > 0;
            for (const std::string& r : b.references) {
                const double t = median(r);
                known = known && t > 0;
                reference += t;
            }
            if (!known) {
                std::printf("%s: not measured in this run\n", b.what.c_str());
                continue;
            }
            const double ratio = measured / reference;
            std::printf("%s: %.2f ms / %.2f ms = %.2fx (bound %.2fx) %s\n", b.what.c_str(), measured * 1e3,
                        reference * 1e3, ratio, b.limit, ratio <= b.limit ? "met" : "NOT MET");
        }
        std::fflush(stdout);
    }

private:
    // Seconds; 0 when the benchmark did not run.
    double median(const std::string& name) const
    {
        auto it = times_.find(name);
        if (it == times_.end() || it->second.empty())
            return 0;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }

    std::vector<Bound> bounds_;
    std::map<std::string, std::vector<double>> times_;
};

// Runs the registered benchmarks (after benchmark::Initialize) and prints the bounds.
inline void runWithBounds(std::vector<Bound> bounds)
{
    BoundReporter reporter(std::move(bounds));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

}  // namespace fern::bench
