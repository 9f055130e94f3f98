// The console table of a benchmark program followed by the ratios it exists for: each measured
// benchmark's time over its baseline's (the real limit of the same work), one line each.
//
// A benchmark is named by its function and arguments ("BM_Read/4096"); with repetitions the median
// is used, else the last run. "name[counter]" names a counter of a benchmark instead of its time, for
// a benchmark that measures its work and its floor in one run (an outside program, a clock of its own).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vorna::bench {

struct Ratio {
    std::string measured;  // benchmark name
    std::string baseline;  // benchmark name of the limit
    std::string what;      // what the baseline is ("limit: ...", "reference: ..."), printed after the figure
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    explicit RatioReporter(std::vector<Ratio> ratios) : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
            // In seconds, whatever unit each benchmark shows.
            const double seconds = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median") continue;
            std::map<std::string, double>& into = r.run_type == Run::RT_Aggregate ? medians_ : last_;
            into[name] = seconds;
            for (const auto& [counter, value] : r.counters) into[name + "[" + counter + "]"] = value.value;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const Ratio& q : ratios_) {
            const double a = time_of(q.measured);
            const double b = time_of(q.baseline);
            if (a <= 0 || b <= 0) continue;
            std::printf("%s / %s = %.2fx (%s)\n", q.measured.c_str(), q.baseline.c_str(), a / b,
                        q.what.c_str());
        }
        std::fflush(stdout);
    }

private:
    double time_of(const std::string& name) const {
        if (auto it = medians_.find(name); it != medians_.end()) return it->second;
        if (auto it = last_.find(name); it != last_.end()) return it->second;
        return 0;
    }
    std::vector<Ratio> ratios_;
    std::map<std::string, double> medians_;
    std::map<std::string, double> last_;
};

// Runs the benchmarks the command line selects and prints the ratios after them.
inline void run_with_ratios(int& argc, char** argv, std::vector<Ratio> ratios) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}

}  // namespace vorna::bench
