// The dice: the general generator, its clock seeding, and Roll/RollRounded,
// which mix one word of the ISAAC generator with one general draw.
//
// The caller owns the dice and hands them to every draw: the two generators
// and the seam that tests use to force the draws.  One set of dice is used
// by one thread at a time; two share nothing.
#pragma once

#include "isaac.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// The seed that SeedPlatformRandom takes at the given moment:
// milliseconds since midnight UTC (0 to 86,399,999); the date plays no part.
std::uint32_t TimeOfDaySeed(std::chrono::system_clock::time_point when);

// How Roll mixes an ISAAC word v with a general draw w: (v + w) mod n,
// summed in 64 bits so that it never wraps at 32.
constexpr std::int32_t MixRoll(std::uint32_t v, std::uint32_t w, std::int32_t n)
{
    return static_cast<std::int32_t>((std::uint64_t{v} + w) % static_cast<std::uint64_t>(n));
}

// A seam for tests: while a script is installed in the dice, their Roll and
// PlatformRandom hand out what the script says and leave the real
// generators alone.
class TDiceScript {
public:
    virtual ~TDiceScript() = default;
    virtual std::int32_t Roll(std::int32_t n) = 0;
    virtual std::int32_t PlatformRandom(std::int32_t n) = 0;
};

class TDice {
public:
    // State of the general generator (a 32-bit linear congruential
    // generator); 0 in fresh dice.
    std::uint32_t PlatformSeed = 0;

    // A whole number from 0 to n-1, n from 1 to 2^31-1, from the general
    // generator.
    std::int32_t PlatformRandom(std::int32_t n);

    // Seeds the general generator from the UTC time of day, to the
    // millisecond.
    void SeedPlatformRandom();

    // A whole number from 0 to n-1, n >= 1.  The first call creates the
    // ISAAC generator from 256 draws of PlatformRandom(2073345156).
    std::int32_t Roll(std::int32_t n);

    // lo + Roll(hi - lo), rounded down to a multiple of five, at least 1, as
    // decimal text appended to `out`.  Needs hi > lo.
    void RollRounded(std::string& out, std::int32_t lo, std::int32_t hi);

    // The ISAAC generator that Roll draws from, or null before the first
    // Roll.
    const TIsaac* SharedIsaac() const { return Isaac ? &*Isaac : nullptr; }

    // Installs a script (null removes it).  The script is not owned.
    void SetDiceScript(TDiceScript* script) { Script = script; }

private:
    std::optional<TIsaac> Isaac;
    TDiceScript* Script = nullptr;
};
