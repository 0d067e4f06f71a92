// The console reporter of the benchmarks, keeping each benchmark's CPU time
// per iteration (or its wall time, when asked) for the ratio tables: the
// median of its repetitions (one run without --benchmark_repetitions), or
// the median aggregate when only aggregates are reported.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// benchmark::Initialize with the repetitions of all benchmarks run in a
// random order, so that a machine whose load changes during the run weighs
// on both sides of a ratio alike; the command line can still say otherwise.
inline void InitializeInterleaved(int* argc, char** argv) {
    static std::vector<char*> args;
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.assign(argv, argv + *argc);
    args.insert(args.begin() + (args.empty() ? 0 : 1), interleave);
    args.push_back(nullptr);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    *argc = count;
}

class MedianReporter : public benchmark::ConsoleReporter {
public:
    explicit MedianReporter(bool wallTime = false) : wallTime_(wallTime) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string name = Key(r);
            const double t = wallTime_ ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime();
            if (r.run_type == Run::RT_Iteration) runs_[name].push_back(t);
            else if (r.aggregate_name == "median") medians_[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // In the benchmark's own time unit; NaN when it did not run.
    double Median(const std::string& name) const {
        if (auto m = medians_.find(name); m != medians_.end()) return m->second;
        auto it = runs_.find(name);
        if (it == runs_.end() || it->second.empty()) return std::nan("");
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    // a / b from the medians, or NaN.
    double Ratio(const std::string& a, const std::string& b) const {
        const double x = Median(a), y = Median(b);
        return y > 0 ? x / y : std::nan("");
    }

    // A ratio in a column of `width`, or "—" where there is none.
    static void PrintRatio(double ratio, int width = 9) {
        if (std::isnan(ratio)) std::printf("%*s", width + 2, "—");  // the dash is three bytes, one column
        else std::printf("%*.2f", width, ratio);
    }

private:
    // The benchmark's name with its arguments, without repetition, time or
    // aggregate suffixes.
    static std::string Key(const Run& r) {
        std::string name = r.run_name.function_name;
        if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
        return name;
    }
    bool wallTime_;
    std::map<std::string, std::vector<double>> runs_;
    std::map<std::string, double> medians_;
};
