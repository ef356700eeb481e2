/*
 * Tests the dice context, which has two generators. PlatformRandom is the general generator, a
 * seeded linear congruence. Roll uses a shared TIsaac that the first Roll creates from general
 * draws; after that, each Roll mixes one ISAAC word with one general draw through MixRoll. The
 * tests fix both sequences for a new context and check clock seeding by time of day, and how
 * RollRounded spreads a range over steps of five. They also check that a recording or scripted
 * script replaces both generators and checks every draw.
 */
#include "dice.h"
#include "isaac.h"
#include "scripted_dice.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// A new TDice gives exactly these five values, so any change to the generator or to how it applies
// the bound breaks this test.
TEST(Dice, PlatformRandomFromSeedZero)
{
    TDice dice;
    std::vector<std::int32_t> got;
    for (int i = 0; i < 5; ++i)
        got.push_back(dice.PlatformRandom(100));
    EXPECT_EQ(got, (std::vector<std::int32_t>{0, 3, 86, 20, 27}));
}

TEST(Dice, RollFromSeedZero)
{
    TDice dice;
    std::vector<std::int32_t> got;
    for (int i = 0; i < 8; ++i)
        got.push_back(dice.Roll(100));
    EXPECT_EQ(got, (std::vector<std::int32_t>{29, 73, 41, 2, 72, 73, 63, 57}));
}

// A second new TDice builds the expected seed from 256 draws below 2073345156. Both contexts must
// end on the same platform seed, so the first Roll takes exactly those 256 draws plus one more for
// the mix.
TEST(Dice, FirstRollSeedsTheSharedGeneratorFrom256GeneralDraws)
{
    TDice general;
    std::vector<std::uint32_t> seed;
    for (int i = 0; i < 256; ++i)
        seed.push_back(static_cast<std::uint32_t>(general.PlatformRandom(2073345156)));
    TIsaac expected(seed);

    TDice dice;
    // No shared generator exists until the first Roll creates it.
    EXPECT_EQ(dice.SharedIsaac(), nullptr);
    const std::int32_t first = dice.Roll(1000000007);
    ASSERT_NE(dice.SharedIsaac(), nullptr);
    EXPECT_EQ(dice.SharedIsaac()->Memory, expected.Memory);

    // The 257th general draw, bounded by 65535, is the second input that MixRoll adds to the first
    // ISAAC word.
    const auto w = static_cast<std::uint32_t>(general.PlatformRandom(65535));
    EXPECT_EQ(first, MixRoll(expected.Next(), w, 1000000007));
    EXPECT_EQ(dice.PlatformSeed, general.PlatformSeed);
}

TEST(Dice, EveryRollTakesOneWordAndOneGeneralDraw)
{
    TDice dice;
    dice.Roll(5);
    const std::int32_t index = dice.SharedIsaac()->ResultIndex;
    const std::uint32_t seed = dice.PlatformSeed;
    // With a bound of 1 the only result is 0, yet the roll still uses one ISAAC word and one
    // general draw.
    EXPECT_EQ(dice.Roll(1), 0);
    EXPECT_EQ(dice.SharedIsaac()->ResultIndex, index + 1);
    // Each general draw moves the seed one step of seed * 134775813 + 1, which wraps modulo 2^32.
    EXPECT_EQ(dice.PlatformSeed, seed * 134775813u + 1u);
}

TEST(MixRoll, SumsInSixtyFourBits)
{
    // 4294967295 + 1 is 4294967296, and that mod 10 is 6. A 32-bit sum would wrap to 0 and give 0.
    EXPECT_EQ(MixRoll(4294967295u, 1u, 10), 6) << "a 32-bit sum would give 0";
    EXPECT_EQ(MixRoll(4294967295u, 65534u, 2147483647),
              static_cast<std::int32_t>((4294967295ull + 65534ull) % 2147483647ull));
    EXPECT_EQ(MixRoll(7u, 0u, 1), 0);
}

// Only milliseconds since midnight count: noon is 12 * 3600 * 1000 = 43,200,000, and the last
// millisecond of a day is 86,399,999.
TEST(TimeOfDaySeed, CountsMillisecondsSinceMidnightUtc)
{
    using namespace std::chrono;
    const sys_days day = year{2026} / December / 16;
    EXPECT_EQ(TimeOfDaySeed(day + hours{12}), 43'200'000u);
    EXPECT_EQ(TimeOfDaySeed(day + hours{23} + minutes{59} + seconds{59} + milliseconds{999}), 86'399'999u);
    EXPECT_EQ(TimeOfDaySeed(day), 0u);
    const sys_days otherDay = year{1999} / March / 3;
    EXPECT_EQ(TimeOfDaySeed(otherDay + hours{12}), 43'200'000u) << "the date plays no part";
}

TEST(Dice, SeedPlatformRandomReadsTheClock)
{
    TDice dice;
    const auto before = TimeOfDaySeed(std::chrono::system_clock::now());
    dice.SeedPlatformRandom();
    const auto after = TimeOfDaySeed(std::chrono::system_clock::now());
    // The reading lies between the two around the clock face of one day: past
    // midnight the window wraps from 86,399,999 to 0.
    const std::uint32_t seed = dice.PlatformSeed;
    EXPECT_TRUE(before <= after ? seed >= before && seed <= after : seed >= before || seed <= after)
        << before << " <= " << seed << " <= " << after;
    // A time-of-day count stays below one day's 86,400,000 ms.
    EXPECT_LT(seed, 86'400'000u);
}

// A half-open range [lo, hi) and how many of the hi - lo roll results print each value.
struct RoundedCase {
    std::int32_t lo, hi;
    std::map<std::string, int> counts;
};

class RollRoundedRanges : public testing::TestWithParam<RoundedCase> {};

TEST_P(RollRoundedRanges, GiveEachValueItsShareOfOutcomes)
{
    const auto& c = GetParam();
    std::map<std::string, int> counts;
    // Each result of Roll(hi - lo) is scripted once, so the counts are the exact spread and not a
    // sample.
    for (std::int32_t r = 0; r < c.hi - c.lo; ++r) {
        TScriptedDice dice{R(c.hi - c.lo, r)};
        std::string text = "x";
        dice.RollRounded(text, c.lo, c.hi);
        ASSERT_EQ(text.front(), 'x') << "appended to the text being built";
        ++counts[text.substr(1)];
    }
    EXPECT_EQ(counts, c.counts);
}

// Maps each multiple of five from `from` up to and including `to` to the same count.
std::map<std::string, int> Steps(int from, int to, int each)
{
    std::map<std::string, int> m;
    for (int v = from; v <= to; v += 5)
        m[std::to_string(v)] = each;
    return m;
}

// Counts add up to hi - lo. For example, 1 to 24 has 23 results: 4 + 5 + 5 + 5 + 4. Range 10 to
// 250 has 240 results: 48 steps of five each. Range 1 to 3 prints "1" for both of its results.
INSTANTIATE_TEST_SUITE_P(
    UsedRanges, RollRoundedRanges,
    testing::Values(RoundedCase{10, 250, Steps(10, 245, 5)}, RoundedCase{30, 60, Steps(30, 55, 5)},
                    RoundedCase{10, 60, Steps(10, 55, 5)},
                    RoundedCase{1, 24, {{"1", 4}, {"5", 5}, {"10", 5}, {"15", 5}, {"20", 4}}},
                    RoundedCase{1, 30, {{"1", 4}, {"5", 5}, {"10", 5}, {"15", 5}, {"20", 5}, {"25", 5}}},
                    RoundedCase{1, 12, {{"1", 4}, {"5", 5}, {"10", 2}}}, RoundedCase{1, 3, {{"1", 2}}},
                    RoundedCase{1, 8, {{"1", 4}, {"5", 3}}}),
    [](const auto& info) { return "lo" + std::to_string(info.param.lo) + "_hi" + std::to_string(info.param.hi); });

// While the recording script is installed, draws return 0 and are logged with their generator and
// bound, and neither the seed nor the shared generator moves.
TEST(Dice, ScriptReplacesBothGeneratorsAndLeavesThemAlone)
{
    TDice dice;
    TRecordingDice script(dice);
    EXPECT_EQ(dice.Roll(6), 0);
    EXPECT_EQ(dice.PlatformRandom(7), 0);
    EXPECT_EQ(script.Draws, (std::vector<TDraw>{R(6, 0), P(7, 0)}));
    EXPECT_EQ(dice.PlatformSeed, 0u);
    EXPECT_EQ(dice.SharedIsaac(), nullptr);

    dice.SetDiceScript(nullptr);
    // 29 is also the first value in RollFromSeedZero, so the real state was left untouched.
    EXPECT_EQ(dice.Roll(100), 29) << "the real generators take up where a fresh context starts";
}

// A failed check throws without using up the entry. After the wrong-generator throw, Roll(6) still
// gets the first entry, 5.
TEST(Dice, ScriptedDiceCheckEveryDraw)
{
    TScriptedDice dice{R(6, 5), P(7, 3)};
    EXPECT_THROW(dice.PlatformRandom(6), std::logic_error) << "the wrong generator";
    EXPECT_EQ(dice.Roll(6), 5);
    EXPECT_THROW(dice.PlatformRandom(8), std::logic_error) << "the wrong bound";
    EXPECT_EQ(dice.PlatformRandom(7), 3);
    EXPECT_THROW(dice.Roll(6), std::logic_error) << "past the end of the script";
    EXPECT_EQ(dice.Left(), 0u);
}

// An empty cue does nothing when called, and so does one reset to nullptr.
TEST(RollContext, CuesAreSilentUntilSet)
{
    TRollContext dice;
    dice.PlayClick();
    dice.PlayRoar();
    int roars = 0;
    dice.PlayRoar = [&] { ++roars; };
    dice.PlayRoar();
    EXPECT_EQ(roars, 1);
    dice.PlayRoar = nullptr;
    dice.PlayRoar();
    EXPECT_EQ(roars, 1);
}

} // namespace
