// bench_core: the benchmarks of the core libraries, then the ratio lines.
//
// Unless told otherwise on the command line, every benchmark runs five
// times, interleaved at random with the others, and only the aggregates are
// shown: on a shared machine that keeps a burst of someone else's work from
// landing on one side of a ratio.  Pass any --benchmark_repetitions to take
// over, e.g. --benchmark_repetitions=1 for a quick look.
//
// Exit status: 0, or 2 with --fail_over_goal when a ratio misses its goal.

#include "ratios.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    bool failOverGoal = false;
    bool repetitionsGiven = false;
    bool color = ::isatty(STDOUT_FILENO);
    for (auto it = args.begin() + 1; it != args.end();) {
        if (std::strcmp(*it, "--fail_over_goal") == 0) {
            failOverGoal = true;
            it = args.erase(it);
            continue;
        }
        if (std::strncmp(*it, "--benchmark_repetitions", 23) == 0)
            repetitionsGiven = true;
        if (std::strcmp(*it, "--benchmark_color=false") == 0 || std::strcmp(*it, "--benchmark_color=no") == 0)
            color = false;
        ++it;
    }
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    static char aggregates[] = "--benchmark_display_aggregates_only=true";
    if (!repetitionsGiven)
        args.insert(args.begin() + 1, {repetitions, interleave, aggregates});

    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;

    TRatioReporter reporter(color);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return failOverGoal && reporter.Missed > 0 ? 2 : 0;
}
