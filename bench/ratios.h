// Ratios between two benchmarks of one run of bench_core, printed after the
// table: each compares the time per item (from items_per_second) of a
// measured benchmark with that of its baseline, and says whether it meets
// its goal.  With repetitions the median of each side is taken.  A ratio
// over its goal by no more than NoiseAllowance is shown as level: runs on
// this machine differ by that much from one to the next.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

struct TRatio {
    std::string Title;    // "TIsaac.Next ours/reference (time per word)"
    std::string Measured; // benchmark names as registered with Name()
    std::string Baseline;
    double Goal; // the ratio must not exceed this
};

// Registers a ratio at static initialisation; returns true so that a bench
// file can write `const bool x = AddRatio({...});`.
bool AddRatio(TRatio ratio);

constexpr double NoiseAllowance = 0.03;

// The console table as usual, then the ratio lines.  Finalize() leaves the
// outcome in Missed: the number of ratios over their goal beyond the
// allowance, or not measured.
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    explicit TRatioReporter(bool color)
        : ConsoleReporter(color ? OO_Defaults : static_cast<OutputOptions>(OO_Defaults & ~OO_Color))
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    int Missed = 0;

private:
    struct TSamples {
        std::vector<double> Repetitions; // seconds per item, one per run
        double Median = 0;               // from the median aggregate, if any
    };
    double SecondsPerItem(const std::string& name) const;

    std::map<std::string, TSamples> Samples;
};
