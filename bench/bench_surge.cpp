// RollSurge against the bare draws it makes, and Roll and PlatformRandom
// alone.
//
// A surge costs its draws plus the building of its texts.  To tell the two
// apart, the draws of a run of surges from a fixed seed are recorded once
// (which generator, which bound), and the baseline makes exactly those
// calls with the real generators: same count, same bounds, same order, same
// generator states.  The ratio of the two is what the texts add.
//
// An iteration is SurgesPerIteration surges from the seed (or their draws);
// the counters give the draws and, for RollSurge, the allocations per surge.

#include "alloc_count.h"
#include "effectlist.h"
#include "isaac.h"
#include "ratios.h"
#include "rollcontext.h"
#include "sample_list.h"
#include "surge.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t Seed = 4242u;
constexpr int SurgesPerIteration = 512;

// The dice as a fresh context seeded with Seed.  The context is reused, as
// the window and the command line reuse theirs, so that its scratch texts
// keep their memory from one iteration to the next.
void FromSeed(TRollContext& dice)
{
    dice = TRollContext();
    dice.PlatformSeed = Seed;
}

// Records the draws and hands them on to the real generators of the dice, so
// that the surges rolled while it is installed are the ones rolled without it.
class TRecordingDice : public TDiceScript {
public:
    TRecordingDice(TRollContext& dice, std::vector<std::int32_t>& draws) : Dice(dice), Draws(draws)
    {
        Dice.SetDiceScript(this);
    }
    ~TRecordingDice() override { Dice.SetDiceScript(nullptr); }

    // A Roll draw is stored as its bound n, a PlatformRandom draw as -n.
    std::int32_t Roll(std::int32_t n) override
    {
        return Pass(n, [&] { return Dice.Roll(n); });
    }
    std::int32_t PlatformRandom(std::int32_t n) override
    {
        return Pass(-n, [&] { return Dice.PlatformRandom(n); });
    }

private:
    std::int32_t Pass(std::int32_t entry, const std::function<std::int32_t()>& draw)
    {
        Dice.SetDiceScript(nullptr);
        const std::int32_t v = draw();
        Dice.SetDiceScript(this);
        Draws.push_back(entry);
        return v;
    }

    TRollContext& Dice;
    std::vector<std::int32_t>& Draws;
};

std::size_t HashSheet(std::size_t h, const SurgeSheet& s)
{
    for (const std::string* line : {&s.Target, &s.Duration, &s.Special, &s.Effect})
        h = h * 1099511628211u ^ std::hash<std::string>{}(*line);
    return h;
}

// The draws of SurgesPerIteration surges from the seed, checked: without the
// recorder the same surges come out, and the ISAAC generator handed out one
// word per recorded Roll.
std::vector<std::int32_t> RecordDraws(TRollContext& dice, const TEffectList& list)
{
    std::vector<std::int32_t> draws;
    SurgeSheet sheet;
    std::size_t recorded = 0;
    FromSeed(dice);
    {
        TRecordingDice recorder(dice, draws);
        for (int i = 0; i < SurgesPerIteration; ++i) {
            RollSurge(dice, sheet, list);
            recorded = HashSheet(recorded, sheet);
        }
    }
    const TIsaac* isaac = dice.SharedIsaac();
    std::size_t rolls = 0;
    for (const std::int32_t d : draws)
        rolls += d > 0;
    const std::size_t words = isaac ? (isaac->AccC - 1) * 256u + static_cast<std::size_t>(isaac->ResultIndex) : 0;

    std::size_t replayed = 0;
    FromSeed(dice);
    for (int i = 0; i < SurgesPerIteration; ++i) {
        RollSurge(dice, sheet, list);
        replayed = HashSheet(replayed, sheet);
    }
    if (replayed != recorded || words != rolls) {
        std::fprintf(stderr, "bench_surge: recording the draws changed the surges (%zu rolls, %zu words)\n", rolls,
                     words);
        std::abort();
    }
    return draws;
}

void SetDrawCounters(benchmark::State& state, const std::vector<std::int32_t>& draws)
{
    double rolls = 0, platform = 0;
    for (const std::int32_t d : draws)
        (d > 0 ? rolls : platform) += 1;
    state.counters["rolls/surge"] = rolls / SurgesPerIteration;
    state.counters["platform/surge"] = platform / SurgesPerIteration;
}

void RollSurges(benchmark::State& state, const TEffectList* list)
{
    TRollContext dice;
    SetDrawCounters(state, RecordDraws(dice, *list));
    SurgeSheet sheet;
    FromSeed(dice);
    const std::uint64_t before = AllocationsSoFar();
    for (int i = 0; i < SurgesPerIteration; ++i)
        RollSurge(dice, sheet, *list);
    state.counters["allocs/surge"] = double(AllocationsSoFar() - before) / SurgesPerIteration;
    for (auto _ : state) {
        FromSeed(dice);
        for (int i = 0; i < SurgesPerIteration; ++i) {
            RollSurge(dice, sheet, *list);
            benchmark::DoNotOptimize(sheet);
        }
    }
    state.SetItemsProcessed(state.iterations() * SurgesPerIteration);
}

void SurgeDraws(benchmark::State& state, const TEffectList* list)
{
    TRollContext dice;
    const std::vector<std::int32_t> draws = RecordDraws(dice, *list);
    SetDrawCounters(state, draws);
    for (auto _ : state) {
        FromSeed(dice);
        std::int32_t sum = 0;
        for (const std::int32_t d : draws)
            sum += d > 0 ? dice.Roll(d) : dice.PlatformRandom(-d);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * SurgesPerIteration);
}

const TEffectList EmptyList;

BENCHMARK_CAPTURE(RollSurges, empty_list, &EmptyList)->Name("roll_surge/empty_list");
BENCHMARK_CAPTURE(SurgeDraws, empty_list, &EmptyList)->Name("surge_draws/empty_list");
BENCHMARK_CAPTURE(RollSurges, sample_list, &SampleEffectList())->Name("roll_surge/sample_list");
BENCHMARK_CAPTURE(SurgeDraws, sample_list, &SampleEffectList())->Name("surge_draws/sample_list");

// ---- The dice alone --------------------------------------------------------

constexpr int DrawsPerIteration = 256;

void RollAlone(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    TRollContext dice;
    FromSeed(dice);
    dice.Roll(n); // creates the ISAAC generator outside the timing
    std::int32_t sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < DrawsPerIteration; ++i)
            sum += dice.Roll(n);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * DrawsPerIteration);
}
BENCHMARK(RollAlone)->Name("roll")->Arg(2)->Arg(100)->Arg(173);

void PlatformRandomAlone(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    TRollContext dice;
    FromSeed(dice);
    std::int32_t sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < DrawsPerIteration; ++i)
            sum += dice.PlatformRandom(n);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * DrawsPerIteration);
}
BENCHMARK(PlatformRandomAlone)->Name("platform_random")->Arg(7)->Arg(100)->Arg(2073345156);

const bool Ratios = AddRatio({"RollSurge / its draws, empty list (time per surge)", "roll_surge/empty_list",
                              "surge_draws/empty_list", 2.0}) &&
                    AddRatio({"RollSurge / its draws, sample list (time per surge)", "roll_surge/sample_list",
                              "surge_draws/sample_list", 2.0});

} // namespace
