#include "alloc_count.h"

#include <cstdlib>
#include <new>

namespace {
std::uint64_t Allocations = 0; // bench_core runs its benchmarks on one thread
} // namespace

std::uint64_t AllocationsSoFar()
{
    return Allocations;
}

// The array and nothrow forms call these by default.
void* operator new(std::size_t size)
{
    ++Allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
