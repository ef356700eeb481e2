// Surges per second for the whole `roll --count N --json` command, printing
// included, beside RollSurge alone over the same list and seed.  One run
// prints both and their ratio:
//
//   bench_cli [--count N] [--effects FILE]
//
// Printing goes to /dev/null, so the figure is the command's own cost.
#include "CommandLine.h"
#include "effectlist.h"
#include "rollcontext.h"
#include "surge.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

template <class F>
double Seconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    long count = 100000;
    std::string effects = "Surges.txt";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--count") == 0)
            count = std::atol(argv[i + 1]);
        else if (std::strcmp(argv[i], "--effects") == 0)
            effects = argv[i + 1];
    }

    TOutput out(::open("/dev/null", O_WRONLY | O_CLOEXEC)), err(STDERR_FILENO);
    const std::vector<std::string> args{"quillovar",           "roll",   "--seed",    "1",    "--count",
                                        std::to_string(count), "--json", "--effects", effects};
    const double command = Seconds([&] {
        if (TCommandLine(out, err).Run(ParseLaunch(args)) != 0)
            std::exit(1);
    });

    TEffectList list;
    LoadSurgeList(list, effects);
    TRollContext dice;
    dice.PlatformSeed = 1;
    SurgeSheet sheet;
    const double core = Seconds([&] {
        for (long i = 0; i < count; ++i)
            RollSurge(dice, sheet, list);
    });

    std::printf("%ld surges, effect list %s (%zu templates)\n", count, effects.c_str(), list.size());
    std::printf("roll --json, whole command: %10.0f surges/s\n", count / command);
    std::printf("RollSurge alone:            %10.0f surges/s\n", count / core);
    std::printf("command / RollSurge time:   %10.2f\n", command / core);
    return 0;
}
