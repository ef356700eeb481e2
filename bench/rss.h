// The resident set size of this process and its peak, for the soak runs
// and the memory benchmarks, and a measure taken in a child process of its
// own, so that each peak is its own.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <type_traits>
#include <unistd.h>

// Resident memory in KiB, from the second field of /proc/self/statm;
// -1 when it cannot be read.
inline long ResidentKiB()
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return -1;
    long size = 0, resident = -1;
    if (std::fscanf(f, "%ld %ld", &size, &resident) != 2)
        resident = -1;
    std::fclose(f);
    return resident < 0 ? -1 : resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// Peak resident memory in KiB (VmHWM of /proc/self/status); -1 if unknown.
inline long PeakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// Runs `measure` in a child process and hands back what it returned, a
// plain struct of figures; `failed` when the child could not tell it.
template <class TFigures, class Measure>
TFigures InChild(Measure measure, TFigures failed)
{
    static_assert(std::is_trivially_copyable_v<TFigures>);
    int ends[2];
    if (::pipe(ends) != 0)
        std::exit(2);
    const pid_t child = ::fork();
    if (child < 0)
        std::exit(2);
    if (child == 0) {
        ::close(ends[0]);
        const TFigures figures = measure();
        ::_exit(::write(ends[1], &figures, sizeof figures) == sizeof figures ? 0 : 2);
    }
    ::close(ends[1]);
    TFigures figures;
    if (::read(ends[0], &figures, sizeof figures) != sizeof figures)
        figures = failed;
    ::close(ends[0]);
    ::waitpid(child, nullptr, 0);
    return figures;
}

// The large input files of the memory benchmarks: `piece` written over and
// over, `bytes` in all; their size.
inline double Fill(const std::string& path, const std::string& piece, std::size_t bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::size_t written = 0;
    while (written + piece.size() <= bytes) {
        out << piece;
        written += piece.size();
    }
    out << piece.substr(0, bytes - written);
    return static_cast<double>(bytes);
}
