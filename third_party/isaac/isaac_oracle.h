// A plain rendering of Bob Jenkins' published ISAAC reference code (rand.h /
// rand.c, 32-bit words, RANDSIZL 8), the yard stick for TIsaac in the tests
// and the benchmarks.  It keeps the reference's shape on purpose: the
// generation step is four unrolled rngsteps over two half loops, isaac() and
// randinit() live in a .cpp of their own, and handing out a word is the
// inline rand() macro, which walks each block from randrsl[255] down to
// randrsl[0] before it calls isaac() again.
#pragma once

#include <cstdint>

namespace oracle {

constexpr int RandSizL = 8;
constexpr int RandSiz = 1 << RandSizL;

struct RandCtx {
    std::uint32_t randcnt;
    std::uint32_t randrsl[RandSiz];
    std::uint32_t randmem[RandSiz];
    std::uint32_t randa, randb, randc;
};

// One block: 256 new results in randrsl.
void isaac(RandCtx* ctx);

// With flag set, seeds from randrsl (which the caller fills first), then
// generates the first block and marks all of it unread.
void randinit(RandCtx* ctx, bool flag);

// The rand() macro of rand.h.
inline std::uint32_t rand(RandCtx* r)
{
    if (r->randcnt-- == 0) {
        isaac(r);
        r->randcnt = RandSiz - 1;
    }
    return r->randrsl[r->randcnt];
}

} // namespace oracle
