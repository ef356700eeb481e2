// `check` against a hostile effect list: lines of "%a%" repeated, each
// holding 86 findings.  Prints the time to the first finding, the whole
// time, and how far the peak resident memory grew:
//
//   bench_check [--lines N]      (default 50000 lines, 13 MB)
//
// The findings go to a sink that only counts them.
#include "CommandLine.h"
#include "rss.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    long lines = 50000;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::strcmp(argv[i], "--lines") == 0)
            lines = std::atol(argv[i + 1]);

    const std::string path = "/tmp/bench_check_" + std::to_string(::getpid()) + ".txt";
    {
        std::string line;
        for (int i = 0; i < 86; ++i)
            line += "%a%";
        line += "\r\n";
        std::ofstream list(path, std::ios::binary);
        for (long i = 0; i < lines; ++i)
            list << line;
    }

    using Clock = std::chrono::steady_clock;
    const long before = PeakKiB();
    const auto start = Clock::now();
    Clock::time_point first{};
    std::size_t bytes = 0;
    TOutput out([&](std::string_view b) {
        if (bytes == 0)
            first = Clock::now();
        bytes += b.size();
    });
    TOutput err(STDERR_FILENO);
    const int status = TCommandLine(out, err).Run(ParseLaunch({"quillovar", "check", path}));
    const auto end = Clock::now();
    std::remove(path.c_str());

    auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    std::printf("check of %ld lines (%ld bytes): status %d, %zu bytes of report\n", lines, lines * 260, status, bytes);
    std::printf("first finding after   %10.1f ms\n", ms(first - start));
    std::printf("whole check           %10.1f ms\n", ms(end - start));
    std::printf("peak resident growth  %10ld KiB (peak %ld KiB)\n", PeakKiB() - before, PeakKiB());
    return 0;
}
