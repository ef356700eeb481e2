// The ISAAC generator (32-bit words, 256-word state).
//
// Initialisation, scramble and generation step are the published algorithm,
// seeded through the result array.  The one difference from the reference
// code is the hand-out order: Next() gives Results[0], Results[1], ...,
// Results[255], then generates the next block.  The first block handed out
// is the one Init() generated.
#pragma once

#include <array>
#include <cstdint>
#include <span>

class TIsaac {
public:
    std::array<std::uint32_t, 256> Results{}; // current block; before Init, the seed
    std::array<std::uint32_t, 256> Memory{};  // internal state
    std::int32_t ResultIndex = 0;             // next word that Next() hands out
    std::uint32_t AccA = 0;                   // accumulator a
    std::uint32_t AccB = 0;                   // accumulator b: the last result
    std::uint32_t AccC = 0;                   // counter c: blocks generated

    static constexpr std::uint32_t GoldenRatio = 0x9E3779B9u;

    // Create: a generator seeded from any number of words (extra words are
    // ignored, missing ones are zero).
    explicit TIsaac(std::span<const std::uint32_t> seed);

    void Seed(std::span<const std::uint32_t> seed);
    void Init(bool useSeed);
    void Generate();
    std::uint32_t Next();
};

// Hands out the next word; inline, since every roll takes one.
inline std::uint32_t TIsaac::Next()
{
    const auto i = static_cast<std::uint32_t>(ResultIndex);
    const std::uint32_t v = Results[i];
    if (i == 255)
        Generate(); // leaves ResultIndex at 0
    else
        ResultIndex = static_cast<std::int32_t>(i + 1);
    return v;
}
