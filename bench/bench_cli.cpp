// Surges per second for the whole `roll --count N` command, as text and as
// JSON lines, printing included, beside its floor (bench_roll_floor: the
// same surges rolled by RollSurge and transcoded by one table into one
// buffer) and RollSurge alone over the same list and seed.  One run prints
// them all, the median of several runs each, and the ratios beside their
// goals:
//
//   bench_cli [--count N] [--runs R] [--effects FILE]
//
// Printing goes to /dev/null, so the figure is the command's own cost.  The
// floor runs as a process of its own, timed from its start to its end; it is
// checked first to write the very bytes that roll writes into a file.
#include "CommandLine.h"
#include "effectlist.h"
#include "rollcontext.h"
#include "surge.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace {

template <class F>
double Seconds(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class F>
double Median(int runs, F&& f)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(Seconds(f));
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// roll in this process, its output into the file `path`.
void Roll(const std::string& path, long count, const std::string& effects, bool json)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror(path.c_str());
        std::exit(2);
    }
    {
        TOutput out(fd), err(STDERR_FILENO);
        std::vector<std::string> args{"quillovar",           "roll",      "--seed", "1", "--count",
                                      std::to_string(count), "--effects", effects};
        if (json)
            args.push_back("--json");
        if (TCommandLine(out, err).Run(ParseLaunch(args)) != 0)
            std::exit(2);
    }
    ::close(fd);
}

// The floor, its standard output into the file `path`.
void Floor(const std::string& path, long count, const std::string& effects, bool json)
{
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args{QUILLOVAR_ROLL_FLOOR,  "--seed",    "1",    "--count",
                                  std::to_string(count), "--effects", effects};
    if (json)
        args.push_back("--json");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0 || ::waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "bench_cli: %s failed\n", argv[0]);
        std::exit(2);
    }
    posix_spawn_file_actions_destroy(&files);
}

std::string Contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void Ratio(const char* title, double measured, double baseline, double goal, int& missed)
{
    const double ratio = measured / baseline;
    const bool met = goal == 0 || ratio <= goal;
    missed += !met;
    if (goal == 0)
        std::printf("%-36s %6.2f\n", title, ratio);
    else
        std::printf("%-36s %6.2f  (goal %.2f: %s)\n", title, ratio, goal, met ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    long count = 1000000;
    int runs = 5;
    std::string effects = "Surges.txt";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--count") == 0)
            count = std::atol(argv[i + 1]);
        else if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--effects") == 0)
            effects = argv[i + 1];
    }

    // The floor is a floor only when it writes what roll writes.
    const std::string prefix = "/tmp/bench_cli-" + std::to_string(::getpid());
    const std::string ours = prefix + ".roll", floor = prefix + ".floor";
    for (const bool json : {false, true}) {
        Roll(ours, 20000, effects, json);
        Floor(floor, 20000, effects, json);
        if (Contents(ours) != Contents(floor)) {
            std::fprintf(stderr, "bench_cli: the floor writes other bytes than roll%s (%s, %s)\n",
                         json ? " --json" : "", ours.c_str(), floor.c_str());
            return 2;
        }
    }
    std::remove(ours.c_str());
    std::remove(floor.c_str());

    const double text = Median(runs, [&] { Roll("/dev/null", count, effects, false); });
    const double json = Median(runs, [&] { Roll("/dev/null", count, effects, true); });
    const double floorText = Median(runs, [&] { Floor("/dev/null", count, effects, false); });
    const double floorJson = Median(runs, [&] { Floor("/dev/null", count, effects, true); });

    TEffectList list;
    LoadSurgeList(list, effects);
    const double core = Median(runs, [&] {
        TRollContext dice;
        dice.PlatformSeed = 1;
        SurgeSheet sheet;
        for (long i = 0; i < count; ++i)
            RollSurge(dice, sheet, list);
    });

    std::printf("%ld surges, effect list %s (%zu templates), median of %d runs\n", count, effects.c_str(), list.size(),
                runs);
    std::printf("roll, whole command:         %10.0f surges/s  %6.3f s\n", count / text, text);
    std::printf("roll --json, whole command:  %10.0f surges/s  %6.3f s\n", count / json, json);
    std::printf("floor, text:                 %10.0f surges/s  %6.3f s\n", count / floorText, floorText);
    std::printf("floor, JSON:                 %10.0f surges/s  %6.3f s\n", count / floorJson, floorJson);
    std::printf("RollSurge alone:             %10.0f surges/s  %6.3f s\n", count / core, core);
    int missed = 0;
    Ratio("roll / roll --json time:", text, json, 1.3, missed);
    Ratio("roll --json / its floor time:", json, floorJson, 1.3, missed);
    Ratio("roll / its floor time:", text, floorText, 0, missed);
    Ratio("roll --json / RollSurge time:", json, core, 0, missed);
    return missed == 0 ? 0 : 1;
}
