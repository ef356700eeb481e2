// soak_core: a long run of surges in one process, to show that memory stays
// flat.  Rolls a million surges (by default) with an effect list and
// prints the resident set size every 100,000 surges, then the growth from
// the first reading to the last, and over the second half of the run (the
// first readings may still take in a heap extension or two; a leak shows in
// both).
//
//   soak_core [--surges N] [--every N] [--list FILE] [--max-growth-kib N]
//
// Without --list, a small built-in effect list is used.  With
// --max-growth-kib the exit status is 1 when the growth is larger, so a
// script can act on it; the figures are printed either way.
//
// This is the core half of the soak.  The window half (commands sent to the
// main window, offscreen) lives with the app; scripts/soak.sh runs both.

#include "effectlist.h"
#include "rollcontext.h"
#include "rss.h"
#include "surge.h"

#include "sample_list.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <cstring>
#include <string>

namespace {

TEffectList BuiltInList()
{
    return SampleEffectList();
}

[[noreturn]] void Usage()
{
    std::fprintf(stderr, "usage: soak_core [--surges N] [--every N] [--list FILE] [--max-growth-kib N]\n");
    std::exit(64);
}

long Number(const char* text)
{
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 0)
        Usage();
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    long surges = 1'000'000, every = 100'000, maxGrowth = -1;
    const char* listPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (i + 1 >= argc)
            Usage();
        if (!std::strcmp(argv[i], "--surges"))
            surges = Number(argv[++i]);
        else if (!std::strcmp(argv[i], "--every"))
            every = Number(argv[++i]);
        else if (!std::strcmp(argv[i], "--list"))
            listPath = argv[++i];
        else if (!std::strcmp(argv[i], "--max-growth-kib"))
            maxGrowth = Number(argv[++i]);
        else
            Usage();
    }
    if (every <= 0)
        Usage();

    TEffectList list = BuiltInList();
    if (listPath) {
        try {
            LoadSurgeList(list, listPath);
        } catch (const EInOutError& e) {
            std::fprintf(stderr, "soak_core: %s: %s\n", listPath, e.what());
            return 66;
        }
    }

    TRollContext dice;
    dice.PlatformSeed = 1u;
    SurgeSheet sheet;
    std::size_t textBytes = 0; // keeps the work observable
    long first = -1, last = -1, peak = -1, middle = -1;
    const auto start = std::chrono::steady_clock::now();
    std::printf("soak_core: %ld surges, %zu templates, RSS every %ld\n", surges, list.size(), every);
    for (long done = 1; done <= surges; ++done) {
        RollSurge(dice, sheet, list);
        textBytes += sheet.Effect.size();
        if (done % every == 0 || done == surges) {
            last = ResidentKiB();
            if (first < 0)
                first = last;
            if (last > peak)
                peak = last;
            if (middle < 0 && done >= surges / 2)
                middle = last;
            std::printf("  after %8ld surges: RSS %ld KiB\n", done, last);
            std::fflush(stdout);
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long growth = last - first;
    std::printf("RSS first %ld KiB, last %ld KiB, peak %ld KiB: growth %ld KiB, %ld KiB over the second half\n", first,
                last, peak, growth, last - middle);
    std::printf("(%.2f s, %zu effect bytes rolled)\n", seconds, textBytes);
    if (maxGrowth >= 0 && growth > maxGrowth) {
        std::printf("soak_core: growth %ld KiB is over the allowed %ld KiB\n", growth, maxGrowth);
        return 1;
    }
    return 0;
}
