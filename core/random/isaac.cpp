/*
 * ISAAC's setup and block generation. Seed loads the seed words into Results; Init mixes them
 * through eight scrambled words into Memory and generates the first block; Generate turns Memory
 * and the three accumulators into the next 256 results, which Next hands out in order.
 */
#include "isaac.h"

#include <algorithm>

namespace {

// The eight working words of initialisation; Scramble is the published mixing round, applied in
// place.
struct Words {
    std::uint32_t a, b, c, d, e, f, g, h;

    // clang-format off
    void Scramble()
    {
        a ^= b << 11; d += a; b += c;
        b ^= c >> 2;  e += b; c += d;
        c ^= d << 8;  f += c; d += e;
        d ^= e >> 16; g += d; e += f;
        e ^= f << 10; h += e; f += g;
        f ^= g >> 4;  a += f; g += h;
        g ^= h << 8;  b += g; h += a;
        h ^= a >> 9;  c += h; a += b;
    }

    void Add(const std::uint32_t* w)
    {
        a += w[0]; b += w[1]; c += w[2]; d += w[3];
        e += w[4]; f += w[5]; g += w[6]; h += w[7];
    }

    void Store(std::uint32_t* w) const
    {
        w[0] = a; w[1] = b; w[2] = c; w[3] = d;
        w[4] = e; w[5] = f; w[6] = g; w[7] = h;
    }
};
// clang-format on

} // namespace

TIsaac::TIsaac(std::span<const std::uint32_t> seed)
{
    Seed(seed);
}

void TIsaac::Seed(std::span<const std::uint32_t> seed)
{
    // Clearing both arrays makes a reseeded generator match a fresh one; seed words past 256 are
    // dropped and missing ones stay zero.
    Memory.fill(0);
    Results.fill(0);
    std::copy_n(seed.begin(), std::min<std::size_t>(seed.size(), Results.size()), Results.begin());
    Init(true);
}

void TIsaac::Init(bool useSeed)
{
    AccA = AccB = AccC = 0;
    const std::uint32_t g = GoldenRatio;
    Words w{g, g, g, g, g, g, g, g};
    for (int i = 0; i < 4; ++i)
        w.Scramble();

    for (int i = 0; i < 256; i += 8) {
        if (useSeed)
            w.Add(&Results[i]);
        w.Scramble();
        w.Store(&Memory[i]);
    }
    // A second pass mixes Memory into itself, so each seed word reaches the whole state.
    if (useSeed) {
        for (int i = 0; i < 256; i += 8) {
            w.Add(&Memory[i]);
            w.Scramble();
            w.Store(&Memory[i]);
        }
    }
    Generate();
}

void TIsaac::Generate()
{
    ++AccC;
    AccB += AccC;
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t x = Memory[i];
        // The shift applied to AccA cycles with i: left 13, right 6, left 2, right 16.
        switch (i & 3) {
        case 0: AccA ^= AccA << 13; break;
        case 1: AccA ^= AccA >> 6; break;
        case 2: AccA ^= AccA << 2; break;
        default: AccA ^= AccA >> 16; break;
        }
        // Adds the word half the array away.
        AccA = Memory[(i + 128) & 255] + AccA;
        const std::uint32_t y = Memory[(x >> 2) & 255] + AccA + AccB;
        Memory[i] = y;
        AccB = Memory[(y >> 10) & 255] + x;
        Results[i] = AccB;
    }
    // Hand-out restarts at Results[0] of the new block.
    ResultIndex = 0;
}
