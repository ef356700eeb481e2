// The house rules against a plain surge on the shipped list: a surge under
// each rule and under all three, and a run of 100,000 sheets under no
// repeats, each against the same surges rolled without rules.  The worst
// case of one sheet is bounded by the code, not measured here: at most two
// Effect rolls and one draw among the effects not yet shown (RollEffect),
// and the dice of the four lines (RollDiceIn).
#include "effectlist.h"
#include "ratios.h"
#include "rollcontext.h"
#include "rules.h"
#include "surge.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr std::uint32_t Seed = 4242u;

const TEffectList& ShippedList()
{
    static const TEffectList list = [] {
        TEffectList loaded;
        try {
            LoadSurgeList(loaded, QUILLOVAR_SOURCE_DIR "/Surges.txt");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bench_rules: the shipped list: %s\n", e.what());
            std::abort();
        }
        return loaded;
    }();
    return list;
}

// `sheets` surges from the seed in each iteration, under `rules` (none: the
// plain RollSurge).
void Surges(benchmark::State& state, TRules rules, int sheets)
{
    const TEffectList& list = ShippedList();
    TRollContext dice;
    SurgeSheet sheet;
    for (auto _ : state) {
        dice = TRollContext();
        dice.PlatformSeed = Seed;
        TRunRules run(rules);
        for (int i = 0; i < sheets; ++i) {
            if (rules.Any())
                RollSurge(dice, sheet, list, run);
            else
                RollSurge(dice, sheet, list);
            benchmark::DoNotOptimize(sheet);
        }
    }
    state.SetItemsProcessed(state.iterations() * sheets);
}

constexpr TRules NoRules{}, AllRules{true, true, true}, OnlyMyList{true, false, false}, NoRepeats{false, true, false},
    RollDice{false, false, true};
constexpr int Short = 512, Run = 100'000;

BENCHMARK_CAPTURE(Surges, plain, NoRules, Short)->Name("rules/plain_surge");
BENCHMARK_CAPTURE(Surges, all, AllRules, Short)->Name("rules/all_three");
BENCHMARK_CAPTURE(Surges, only_my_list, OnlyMyList, Short)->Name("rules/only_my_list");
BENCHMARK_CAPTURE(Surges, no_repeats, NoRepeats, Short)->Name("rules/no_repeats");
BENCHMARK_CAPTURE(Surges, roll_dice, RollDice, Short)->Name("rules/dice_rolled");
BENCHMARK_CAPTURE(Surges, plain_run, NoRules, Run)->Name("rules/plain_run_of_100000")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Surges, no_repeats_run, NoRepeats, Run)
    ->Name("rules/no_repeats_run_of_100000")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Surges, all_run, AllRules, Run)->Name("rules/all_three_run_of_100000")->Unit(benchmark::kMillisecond);

const bool Ratios = AddRatio({"A surge under all three rules / a plain surge, shipped list (time per surge)",
                              "rules/all_three", "rules/plain_surge", 1.5}) &&
                    AddRatio({"A run of 100,000 sheets under no repeats / without rules (time per sheet)",
                              "rules/no_repeats_run_of_100000", "rules/plain_run_of_100000", 2.0});

} // namespace
