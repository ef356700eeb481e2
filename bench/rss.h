// The resident set size of this process, for the soak runs.
#pragma once

#include <cstdio>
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
