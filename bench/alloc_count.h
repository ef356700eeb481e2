// Counts the calls to the global operator new in this program (bench_core
// replaces it), so that a benchmark can report allocations per item, and the
// bytes that the heap holds for them.
#pragma once

#include <cstdint>

std::uint64_t AllocationsSoFar();

// Bytes held by the blocks that operator new handed out and that are not yet
// deleted, as the allocator sized them.
std::uint64_t BytesInUse();
