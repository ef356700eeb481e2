// The dice: the general generator, its clock seeding, and Roll/RollRounded,
// which mix one word of the shared ISAAC generator with one general draw.
//
// All state here is process-wide and unguarded; every call comes from the
// one thread that runs the program.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

class TIsaac;

// State of the general generator (a 32-bit linear congruential generator).
// 0 when the process starts.
extern std::uint32_t PlatformSeed;

// A whole number from 0 to n-1, n from 1 to 2^31-1, from the general generator.
std::int32_t PlatformRandom(std::int32_t n);

// Seeds the general generator from the UTC time of day, to the millisecond.
void SeedPlatformRandom();

// The seed that SeedPlatformRandom takes at the given moment:
// milliseconds since midnight UTC (0 to 86,399,999); the date plays no part.
std::uint32_t TimeOfDaySeed(std::chrono::system_clock::time_point when);

// A whole number from 0 to n-1, n >= 1.  The first call creates the shared
// ISAAC generator from 256 draws of PlatformRandom(2073345156).
std::int32_t Roll(std::int32_t n);

// How Roll mixes an ISAAC word v with a general draw w: (v + w) mod n,
// summed in 64 bits so that it never wraps at 32.
constexpr std::int32_t MixRoll(std::uint32_t v, std::uint32_t w, std::int32_t n)
{
    return static_cast<std::int32_t>((std::uint64_t{v} + w) % static_cast<std::uint64_t>(n));
}

// lo + Roll(hi - lo), rounded down to a multiple of five, at least 1, as
// decimal text.  Needs hi > lo.
std::string RollRounded(std::int32_t lo, std::int32_t hi);
// The same, appended to a text being built.
void AppendRounded(std::string& out, std::int32_t lo, std::int32_t hi);

// The shared generator, or null before the first Roll.
const TIsaac* SharedIsaac();

// A seam for tests: while a script is installed, Roll and PlatformRandom
// hand out what the script says and leave the real generators alone.
class TDiceScript {
public:
    virtual ~TDiceScript() = default;
    virtual std::int32_t Roll(std::int32_t n) = 0;
    virtual std::int32_t PlatformRandom(std::int32_t n) = 0;
};

// Installs a script (null removes it).  The script is not owned.
void SetDiceScript(TDiceScript* script);

// Back to the state of a fresh process: PlatformSeed 0, no shared generator,
// no script.
void ResetDice();
