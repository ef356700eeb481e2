// TIsaac against the published reference: handing out words (Next against
// the rand() macro) and generating a block (Generate against isaac()).

#include "isaac.h"
#include "isaac_oracle.h"
#include "ratios.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int WordsPerIteration = 1024; // four blocks

std::array<std::uint32_t, 256> BenchSeed()
{
    std::array<std::uint32_t, 256> seed;
    std::uint32_t x = 20240601u;
    for (auto& w : seed)
        w = x = x * 1664525u + 1013904223u;
    return seed;
}

void SeedReference(oracle::RandCtx& ctx, const std::array<std::uint32_t, 256>& seed)
{
    for (int i = 0; i < oracle::RandSiz; ++i)
        ctx.randrsl[i] = seed[i];
    oracle::randinit(&ctx, true);
}

[[noreturn]] void Mismatch(const char* what, int block, int word)
{
    std::fprintf(stderr, "bench_isaac: TIsaac and the reference differ (%s, block %d, word %d)\n", what, block, word);
    std::abort();
}

// Before timing anything: from one seed, both generators must give the same
// blocks, and hand out the same words (each block in its own order), or the
// comparison would be between two different generators.
void CheckSameGenerator()
{
    static const bool checked = [] {
        const auto seed = BenchSeed();
        TIsaac ours(seed);
        oracle::RandCtx ref;
        SeedReference(ref, seed);
        for (int block = 0; block < 8; ++block) {
            // The reference generates its next block on the first word it
            // hands out from it, ours right after the last word of the one
            // before.
            std::uint32_t fromReference[256];
            for (auto& w : fromReference)
                w = oracle::rand(&ref);
            const auto contents = ours.Results;
            for (int i = 0; i < 256; ++i)
                if (contents[i] != ref.randrsl[i])
                    Mismatch("block contents", block, i);
            // Ours hands a block out from its first word, the reference from
            // its last.
            for (int i = 0; i < 256; ++i)
                if (ours.Next() != contents[i] || fromReference[255 - i] != contents[i])
                    Mismatch("words handed out", block, i);
        }
        return true;
    }();
    (void)checked;
}

void IsaacNextOurs(benchmark::State& state)
{
    CheckSameGenerator();
    TIsaac isaac(BenchSeed());
    std::uint32_t sink = 0;
    for (auto _ : state) {
        for (int i = 0; i < WordsPerIteration; ++i)
            sink += isaac.Next();
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * WordsPerIteration);
}
BENCHMARK(IsaacNextOurs)->Name("isaac_next/ours");

void IsaacNextReference(benchmark::State& state)
{
    CheckSameGenerator();
    oracle::RandCtx ref;
    SeedReference(ref, BenchSeed());
    std::uint32_t sink = 0;
    for (auto _ : state) {
        for (int i = 0; i < WordsPerIteration; ++i)
            sink += oracle::rand(&ref);
        benchmark::DoNotOptimize(sink);
    }
    state.SetItemsProcessed(state.iterations() * WordsPerIteration);
}
BENCHMARK(IsaacNextReference)->Name("isaac_next/reference");

void IsaacBlockOurs(benchmark::State& state)
{
    CheckSameGenerator();
    TIsaac isaac(BenchSeed());
    for (auto _ : state) {
        isaac.Generate();
        benchmark::DoNotOptimize(isaac.Results.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(IsaacBlockOurs)->Name("isaac_block/ours");

void IsaacBlockReference(benchmark::State& state)
{
    CheckSameGenerator();
    oracle::RandCtx ref;
    SeedReference(ref, BenchSeed());
    for (auto _ : state) {
        oracle::isaac(&ref);
        benchmark::DoNotOptimize(ref.randrsl);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(IsaacBlockReference)->Name("isaac_block/reference");

const bool Ratios =
    AddRatio({"TIsaac.Next ours/reference (time per word)", "isaac_next/ours", "isaac_next/reference", 1.0}) &&
    AddRatio(
        {"TIsaac.Generate ours/reference isaac() (time per block)", "isaac_block/ours", "isaac_block/reference", 1.0});

} // namespace
