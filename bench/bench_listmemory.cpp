// Memory and time of reading an effect list, each figure beside its floor:
//
//   bench_listmemory [SURGES.TXT]   (default: the shipped list of the source)
//
// - 64 MiB of empty lines (LF, CR LF, and lone CR), the most templates a
//   list the loader accepts can hold, and 64 MiB of lines cut at 260: the peak
//   resident memory of loading it and rolling one surge, at most 400 MiB.
// - A 60 MB list of real templates (the given list, repeated): at most 1.5
//   times its size.
// - The time to load each list, as the window does and as roll does (with
//   the list's fingerprint), at most 10 times that of `wc -l` on it; and
//   the lone CR lines at most twice the time of the LF lines.
//
// Each list is loaded in a child process of its own, so that each peak is
// its own.  Exit status 1 when a figure is past its floor.
#include "effectlist.h"
#include "rollcontext.h"
#include "rss.h"
#include "surge.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct TLoad {
    long PeakKiB = -1;
    double Seconds = 0;     // as the window loads it
    double RollSeconds = 0; // as roll loads it, with the fingerprint
    std::size_t Templates = 0;
};

// Loads the list and rolls one surge in a child process: as the window
// loads it, or as roll does, with the list's fingerprint.
TLoad LoadInChild(const std::string& path, bool asRoll)
{
    return InChild(
        [&] {
            TLoad load;
            const auto start = Clock::now();
            TEffectList list;
            TFingerprint print;
            if (asRoll)
                LoadSurgeList(list, path, print);
            else
                LoadSurgeList(list, path);
            load.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
            TRollContext dice;
            SurgeSheet sheet;
            RollSurge(dice, sheet, list);
            load.PeakKiB = PeakKiB();
            load.Templates = list.size();
            return load;
        },
        TLoad{});
}

// What `wc -l` takes on the file, the best of three runs.
double WcSeconds(const std::string& path)
{
    double best = 1e9;
    const std::string command = "wc -l < '" + path + "' > /dev/null";
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        if (std::system(command.c_str()) != 0)
            return -1;
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

bool Report(const char* name, const std::string& path, double size, long floorKiB, double* windowSeconds = nullptr)
{
    LoadInChild(path, false); // into the page cache, as wc -l finds it
    const double wc = WcSeconds(path);
    std::printf("%-28s %9.1f MiB\n", name, size / 1048576);
    bool ok = true;
    for (const bool asRoll : {false, true}) {
        const TLoad load = LoadInChild(path, asRoll);
        const bool memoryOk = load.PeakKiB >= 0 && load.PeakKiB <= floorKiB;
        const bool timeOk = wc > 0 && load.Seconds <= 10 * wc;
        std::printf("  %-6s peak resident %8.1f MiB  floor %8.1f MiB  %-14s load %7.3f s  floor %7.3f s  %s\n",
                    asRoll ? "roll" : "window", load.PeakKiB / 1024.0, floorKiB / 1024.0,
                    memoryOk ? "ok" : "PAST THE FLOOR", load.Seconds, 10 * wc, timeOk ? "ok" : "PAST THE FLOOR");
        ok = ok && memoryOk && timeOk;
        if (!asRoll && windowSeconds)
            *windowSeconds = load.Seconds;
    }
    std::printf("  (wc -l %.3f s)\n", wc);
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string source = argc > 1 ? argv[1] : QUILLOVAR_SOURCE_DIR "/Surges.txt";
    std::ifstream in(source, std::ios::binary);
    std::string lines{std::istreambuf_iterator<char>(in), {}};
    if (lines.empty()) {
        std::fprintf(stderr, "bench_listmemory: cannot read %s\n", source.c_str());
        return 2;
    }
    if (lines.back() != '\n')
        lines += "\r\n";

    const std::string path = "/tmp/bench_listmemory_" + std::to_string(::getpid()) + ".txt";
    bool ok = true;
    const auto write = [&](const std::string& piece, std::size_t bytes) { return Fill(path, piece, bytes); };
    constexpr long Mib400 = 400 * 1024;
    constexpr std::size_t Largest = MaxEffectListBytes;

    double lf = 0, cr = 0;
    ok &= Report("empty lines, LF", path, write(std::string(4096, '\n'), Largest), Mib400, &lf);
    std::string crlf;
    for (int i = 0; i < 2048; ++i)
        crlf += "\r\n";
    ok &= Report("empty lines, CR LF", path, write(crlf, Largest), Mib400);
    ok &= Report("empty lines, lone CR", path, write(std::string(4096, '\r'), Largest), Mib400, &cr);
    const bool crOk = lf > 0 && cr <= 2 * lf;
    std::printf("lone CR against LF, window load: %.2fx  floor 2.00x  %s\n", cr / lf, crOk ? "ok" : "PAST THE FLOOR");
    ok &= crOk;
    ok &= Report("lines cut at 260", path, write("0001 " + std::string(400, 'x') + "\r\n", Largest), Mib400);
    const double real = write(lines, 60000000);
    ok &= Report("60 MB of real templates", path, real, static_cast<long>(1.5 * real / 1024));
    std::remove(path.c_str());
    return ok ? 0 : 1;
}
