/*
 * Draws for the dice. PlatformRandom steps a 32-bit linear congruential state and scales it into a
 * range; Roll creates ISAAC on its first call from 256 draws of that same state, then mixes one
 * ISAAC word with one more general draw. An installed script answers both instead.
 */
#include "dice.h"

#include <array>
#include <charconv>

namespace {

constexpr std::int32_t IsaacSeedBound = 2073345156;

} // namespace

std::int32_t TDice::PlatformRandom(std::int32_t n)
{
    if (Script)
        return Script->PlatformRandom(n);
    // Unsigned arithmetic wraps the step modulo 2^32; the top 32 bits of state times n land in
    // 0..n-1: state 2^31 with n 10 gives 5.
    PlatformSeed = PlatformSeed * 134775813u + 1u;
    return static_cast<std::int32_t>((std::uint64_t{PlatformSeed} * static_cast<std::uint32_t>(n)) >> 32);
}

std::uint32_t TimeOfDaySeed(std::chrono::system_clock::time_point when)
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(when.time_since_epoch()).count();
    constexpr std::int64_t day = 86'400'000;
    // C++ `%` keeps the sign of a time before the epoch, so a day is added to bring it into
    // 0..86,399,999.
    std::int64_t ms = sinceEpoch % day;
    if (ms < 0)
        ms += day;
    return static_cast<std::uint32_t>(ms);
}

void TDice::SeedPlatformRandom()
{
    PlatformSeed = TimeOfDaySeed(std::chrono::system_clock::now());
}

std::int32_t TDice::Roll(std::int32_t n)
{
    if (Script)
        return Script->Roll(n);
    // Creating ISAAC uses up 256 general draws, so every draw after it depends on when the first
    // Roll came.
    if (!Isaac) {
        std::array<std::uint32_t, 256> seed;
        for (auto& word : seed)
            word = static_cast<std::uint32_t>(PlatformRandom(IsaacSeedBound));
        Isaac.emplace(seed);
    }
    const std::uint32_t v = Isaac->Next();
    const auto w = static_cast<std::uint32_t>(PlatformRandom(65535));
    return MixRoll(v, w, n);
}

void TDice::RollRounded(std::string& out, std::int32_t lo, std::int32_t hi)
{
    std::int32_t v = lo + Roll(hi - lo);
    // Rounds down by remainder: 37 becomes 35; 4 becomes 0 and then 1.
    v -= v % 5;
    if (v < 1)
        v = 1;
    char digits[12];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
}
