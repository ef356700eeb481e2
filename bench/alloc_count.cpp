#include "alloc_count.h"

#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {
std::uint64_t Allocations = 0; // bench_core runs its benchmarks on one thread
std::uint64_t Bytes = 0;
} // namespace

std::uint64_t AllocationsSoFar()
{
    return Allocations;
}

std::uint64_t BytesInUse()
{
    return Bytes;
}

// The array and nothrow forms call these by default.
void* operator new(std::size_t size)
{
    ++Allocations;
    if (void* p = std::malloc(size ? size : 1)) {
        Bytes += malloc_usable_size(p);
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    Bytes -= malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    Bytes -= malloc_usable_size(p);
    std::free(p);
}
