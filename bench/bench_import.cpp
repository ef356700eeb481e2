// Memory and time of `import` on the largest tables it reads, each figure
// beside its floor:
//
//   bench_import
//
// Each table is read as `import` reads it and made into its list, in a
// child process of its own so that each peak is its own; then its report
// is made a message at a time (counted, not written), its time told
// beside its size:
// - 64 MiB of "1 a" lines and of "1-2 ab" lines (a note on each line past
//   the last the list holds), one line of 64 MiB of commas, a 60 MiB CSV
//   table: peak resident memory at most 3 times the table, time at most 20
//   times that of reading the same bytes and counting their lines (what
//   `wc -l` does).
// - A 10 MiB markdown table and a 10 MiB CSV table, as published tables
//   are written: the same memory, time at most 10 times that floor.
//
// Exit status 1 when a figure is past its floor.
#include "effectlist.h"
#include "rss.h"
#include "tableimport.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct TRun {
    long PeakKiB = -1;
    double Seconds = 0;       // reading the table and making its list
    double ReportSeconds = 0; // making the report, a message at a time
    std::size_t Rows = 0, Messages = 0, MessageBytes = 0;
};

// The import as the command runs it, in a child process.
TRun ImportInChild(const std::string& path)
{
    return InChild(
        [&] {
            TRun run;
            const auto start = Clock::now();
            // As the command reads it: room for the file's bytes made at once.
            std::string table;
            struct stat info;
            if (::stat(path.c_str(), &info) == 0)
                table.reserve(static_cast<std::size_t>(info.st_size));
            ReadEffectListFile(path, [&](std::string_view chunk) {
                table += chunk;
                return true;
            });
            const TTableImport import = ImportTable(table);
            const auto made = Clock::now();
            ImportReport(import, path, [&](std::string_view message) {
                run.MessageBytes += message.size() + 1;
                ++run.Messages;
            });
            run.Seconds = std::chrono::duration<double>(made - start).count();
            run.ReportSeconds = std::chrono::duration<double>(Clock::now() - made).count();
            run.PeakKiB = PeakKiB();
            run.Rows = import.Rows;
            return run;
        },
        TRun{});
}

// Reading the file and counting its lines, as `wc -l` does (eight bytes
// at a time): the best of three runs.
double CountSeconds(const std::string& path, std::size_t& lines)
{
    double best = 1e9;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0)
            return -1;
        static char buffer[1 << 16];
        lines = 0;
        for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
            constexpr std::uint64_t Ones = 0x0101010101010101u, Lows = 0x7F7F7F7F7F7F7F7Fu;
            ssize_t k = 0;
            for (; k + 8 <= got; k += 8) {
                std::uint64_t x;
                std::memcpy(&x, buffer + k, sizeof x);
                x ^= '\n' * Ones;
                lines += ((~(((x & Lows) + Lows) | x | Lows) >> 7) * Ones) >> 56; // its zero bytes
            }
            lines += static_cast<std::size_t>(std::count(buffer + k, buffer + got, '\n'));
        }
        ::close(fd);
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

bool Report(const char* name, const std::string& path, double size, double times)
{
    ImportInChild(path); // into the page cache, as the floor finds it
    std::size_t lines = 0;
    const double floor = CountSeconds(path, lines);
    const TRun run = ImportInChild(path);
    const long floorKiB = static_cast<long>(3 * size / 1024);
    const bool memoryOk = run.PeakKiB >= 0 && run.PeakKiB <= floorKiB;
    const bool timeOk = floor > 0 && run.Seconds <= times * floor;
    std::printf("%-24s %6.1f MiB, %zu lines: %zu rows read\n", name, size / 1048576, lines, run.Rows);
    std::printf("  peak resident %8.1f MiB  floor %8.1f MiB  %-14s import %7.3f s  floor %7.3f s  %s\n",
                run.PeakKiB / 1024.0, floorKiB / 1024.0, memoryOk ? "ok" : "PAST THE FLOOR", run.Seconds, times * floor,
                timeOk ? "ok" : "PAST THE FLOOR");
    std::printf("  (reading and counting the lines %.3f s, the floor %g times that; the report, %zu messages "
                "of %.1f MiB, %.3f s more)\n",
                floor, times, run.Messages, run.MessageBytes / 1048576.0, run.ReportSeconds);
    return memoryOk && timeOk;
}

// A published d100 table, its rows cut at random ranges of one to five
// numbers, each effect a few words; written `bytes` long, the rows going
// round the die again and again.  `markdown`: as a markdown table, with an
// en dash in each range; else as CSV, a third of the effects quoted with a
// comma in them.
double Table(const std::string& path, bool markdown, std::size_t bytes)
{
    static const char* const Words[] = {"you",     "turn",     "blue",     "and",     "stay", "so",       "for",
                                        "a",       "day",      "moths",    "pour",    "out",  "of",       "your",
                                        "ears",    "harmless", "nothing",  "happens", "but",  "everyone", "hears",
                                        "distant", "boing",    "fireball", "centred", "on",   "yourself", "rain"};
    constexpr unsigned WordCount = sizeof Words / sizeof Words[0];
    unsigned seed = 7;
    const auto next = [&seed](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string row = markdown ? "| d100 | Effect |\n|:---:|---|\n" : "d100,Effect\r\n";
    std::size_t written = 0;
    char range[32];
    for (unsigned lo = 1; written + row.size() < bytes; lo = lo % 100 + 1) {
        out << row;
        written += row.size();
        const unsigned hi = std::min(100u, lo + next(5));
        std::string effect = Words[next(WordCount)];
        effect[0] = static_cast<char>(effect[0] - 'a' + 'A');
        for (unsigned w = 4 + next(10); w > 0; --w)
            effect += std::string(" ") + Words[next(WordCount)];
        if (markdown) {
            std::snprintf(range, sizeof range, "%02u\u2013%02u", lo, hi % 100);
            row = std::string("| ") + range + " | " + effect + ". |\n";
        } else {
            std::snprintf(range, sizeof range, "%02u-%02u", lo, hi % 100);
            row = std::string(range) + "," + (next(3) == 0 ? "\"" + effect + ", then more.\"" : effect + ".") + "\r\n";
        }
        lo = hi;
    }
    out << row.substr(0, bytes - written);
    return static_cast<double>(bytes);
}

} // namespace

int main()
{
    const std::string path = "/tmp/bench_import_" + std::to_string(::getpid());
    constexpr std::size_t Largest = MaxEffectListBytes;
    bool ok = true;
    ok &= Report("\"1 a\" lines", path, Fill(path, "1 a\n", Largest), 20);
    ok &= Report("\"1-2 ab\" lines", path, Fill(path, "1-2 ab\n", Largest), 20);
    ok &= Report("one line of commas", path, Fill(path, std::string(4096, ','), Largest), 20);
    ok &= Report("60 MiB CSV table", path, Table(path, false, 60u << 20), 20);
    ok &= Report("10 MiB markdown table", path, Table(path, true, 10u << 20), 10);
    ok &= Report("10 MiB CSV table", path, Table(path, false, 10u << 20), 10);
    std::remove(path.c_str());
    return ok ? 0 : 1;
}
