// A run of 100,000 commands, Surge and Dweomer mixed: rolled one by one as
// the window does, replayed from its reference as `roll --replay` does, and
// kept in a history, whose memory is reported as history_bytes.

#include "alloc_count.h"
#include "ratios.h"
#include "sample_list.h"
#include "session.h"

#include <benchmark/benchmark.h>

namespace {

// Each of the three benchmarks reads the one reference that Run() builds, with seed 42 and the
// mixed commands, so rolling, replaying and the history all cover the same 100,000 commands, and
// the ratio at the end compares the first two.
constexpr std::size_t Commands = 100'000;

// Two surges to every Dweomer check, in runs of varied length.
std::string MixedCommands()
{
    std::string commands;
    // The string grows by one character per step and stops at exactly Commands; i % 3 == 2 makes
    // every third a 'd', giving "ssdssd...".
    for (std::size_t i = 0; commands.size() < Commands; ++i)
        commands += i % 3 == 2 ? 'd' : 's';
    return commands;
}

const TReference& Run()
{
    // It is static, so the command string is built on the first call, before any timing begins.
    static const TReference reference{42, MixedCommands(), std::nullopt};
    return reference;
}

void RollOneByOne(benchmark::State& state)
{
    const TReference& run = Run();
    for (auto _ : state) {
        // A fresh context per iteration makes each iteration roll the same sheets from the seed.
        TRollContext dice;
        dice.PlatformSeed = run.Seed;
        SurgeSheet sheet;
        for (const char c : run.Commands)
            RunCommand(static_cast<TRunCommand>(c), dice, sheet, SampleEffectList());
        benchmark::DoNotOptimize(sheet);
    }
    state.SetItemsProcessed(state.iterations() * Commands);
}

void ReplayReference(benchmark::State& state)
{
    // The text is formatted once, but it is parsed inside the loop, so the replay's time includes
    // the parse.
    const std::string text = FormatReference(Run());
    for (auto _ : state) {
        const TReferenceParse parse = ParseReference(text);
        TRollContext dice;
        std::size_t lines = 0;
        Replay(*parse.Reference, dice, SampleEffectList(),
               [&](const SurgeSheet& sheet, const TMaker&) { lines += sheet.Effect.size(); });
        benchmark::DoNotOptimize(lines);
    }
    state.SetItemsProcessed(state.iterations() * Commands);
}

void KeepHistory(benchmark::State& state)
{
    const TReference& run = Run();
    std::uint64_t held = 0;
    for (auto _ : state) {
        // History is still alive when the bytes are read after the loop, so the difference is what
        // it holds; held keeps the last iteration's figure.
        const std::uint64_t before = BytesInUse();
        TRollContext dice;
        dice.PlatformSeed = run.Seed;
        TSessionHistory history(run.Seed, NoListFingerprint());
        for (const char c : run.Commands)
            history.Run(static_cast<TRunCommand>(c), dice, SampleEffectList());
        held = BytesInUse() - before;
        benchmark::DoNotOptimize(history);
    }
    state.counters["history_bytes"] = static_cast<double>(held);
    state.counters["history_MiB"] = static_cast<double>(held) / (1024.0 * 1024.0);
    state.SetItemsProcessed(state.iterations() * Commands);
}

BENCHMARK(RollOneByOne)->Name("session/roll_100k")->Unit(benchmark::kMillisecond);
BENCHMARK(ReplayReference)->Name("session/replay_100k")->Unit(benchmark::kMillisecond);
BENCHMARK(KeepHistory)->Name("session/history_100k")->Unit(benchmark::kMillisecond);

const bool Ratios = AddRatio({"Replay of a reference / rolling its commands (time per command)", "session/replay_100k",
                              "session/roll_100k", 1.5});

} // namespace
