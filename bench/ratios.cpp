/*
 * Collects ratios registered through AddRatio, records the seconds per item of each benchmark run
 * the reporter is given, and after the console table prints one verdict line per ratio. ReportRuns
 * fills Samples as runs arrive; Finalize reads them, so it must come last. Missed counts the lines
 * not measured or over goal beyond NoiseAllowance.
 */
#include "ratios.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace {

std::vector<TRatio>& Ratios()
{
    // A function-local static is built on first use, so AddRatio works from other files' static
    // initialisers whatever their order.
    static std::vector<TRatio> ratios;
    return ratios;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    // An even count averages the two middle values: {1, 3, 5, 8} gives (3 + 5) / 2 = 4. The vector
    // must not be empty; SecondsPerItem checks that first.
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

bool AddRatio(TRatio ratio)
{
    Ratios().push_back(std::move(ratio));
    return true;
}

void TRatioReporter::ReportRuns(const std::vector<Run>& runs)
{
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred)
            continue;
        const auto rate = run.counters.find("items_per_second");
        if (rate == run.counters.end() || rate->second.value <= 0)
            continue;
        const std::string& args = run.run_name.args;
        // Keyed as "function/args", or the function name alone without args, to match the names a
        // TRatio holds.
        TSamples& samples = Samples[run.run_name.function_name + (args.empty() ? "" : "/" + args)];
        // 2e8 items per second gives 5e-9 seconds per item.
        const double seconds = 1.0 / rate->second.value;
        if (run.run_type == Run::RT_Iteration)
            samples.Repetitions.push_back(seconds);
        else if (run.aggregate_name == "median")
            samples.Median = seconds;
    }
}

double TRatioReporter::SecondsPerItem(const std::string& name) const
{
    const auto it = Samples.find(name);
    if (it == Samples.end())
        return 0;
    // A reported median aggregate wins over the median of the repetitions; 0 means not measured.
    if (it->second.Median > 0)
        return it->second.Median;
    return it->second.Repetitions.empty() ? 0 : Median(it->second.Repetitions);
}

void TRatioReporter::Finalize()
{
    ConsoleReporter::Finalize();
    auto& out = GetOutputStream();
    bool header = false;
    for (const TRatio& ratio : Ratios()) {
        const double measured = SecondsPerItem(ratio.Measured);
        const double baseline = SecondsPerItem(ratio.Baseline);
        if (measured == 0 && baseline == 0)
            continue; // filtered out of this run
        if (!header) {
            out << "\nRatios (time per item, median of the repetitions):\n";
            header = true;
        }
        char line[512];
        if (measured == 0 || baseline == 0) {
            std::snprintf(line, sizeof line, "  %-58s not measured (run both %s and %s)\n", ratio.Title.c_str(),
                          ratio.Measured.c_str(), ratio.Baseline.c_str());
            ++Missed;
        } else {
            const double r = measured / baseline;
            const char* verdict = "ok";
            // With Goal 1.0, a ratio of 1.05 is over goal, while 1.02 is shown as level.
            if (r > ratio.Goal * (1 + NoiseAllowance)) {
                verdict = "OVER GOAL";
                ++Missed;
            } else if (r > ratio.Goal) {
                verdict = "level (within noise)";
            }
            std::snprintf(line, sizeof line, "  %-58s %6.3f  (%s %.4g ns, %s %.4g ns; goal <= %.2f) %s\n",
                          ratio.Title.c_str(), r, ratio.Measured.c_str(), measured * 1e9, ratio.Baseline.c_str(),
                          baseline * 1e9, ratio.Goal, verdict);
        }
        out << line;
    }
    out.flush();
}
