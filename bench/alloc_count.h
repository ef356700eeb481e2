// Counts the calls to the global operator new in this program (bench_core
// replaces it), so that a benchmark can report allocations per item.
#pragma once

#include <cstdint>

std::uint64_t AllocationsSoFar();
