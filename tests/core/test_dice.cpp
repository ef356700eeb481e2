#include "dice.h"
#include "isaac.h"
#include "scripted_dice.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

class Dice : public testing::Test {
protected:
    void SetUp() override { ResetDice(); }
    void TearDown() override { ResetDice(); }
};

TEST_F(Dice, PlatformRandomFromSeedZero)
{
    std::vector<std::int32_t> got;
    for (int i = 0; i < 5; ++i)
        got.push_back(PlatformRandom(100));
    EXPECT_EQ(got, (std::vector<std::int32_t>{0, 3, 86, 20, 27}));
}

TEST_F(Dice, RollFromSeedZero)
{
    std::vector<std::int32_t> got;
    for (int i = 0; i < 8; ++i)
        got.push_back(Roll(100));
    EXPECT_EQ(got, (std::vector<std::int32_t>{29, 73, 41, 2, 72, 73, 63, 57}));
}

TEST_F(Dice, FirstRollSeedsTheSharedGeneratorFrom256GeneralDraws)
{
    EXPECT_EQ(SharedIsaac(), nullptr);
    std::vector<std::uint32_t> seed;
    for (int i = 0; i < 256; ++i)
        seed.push_back(static_cast<std::uint32_t>(PlatformRandom(2073345156)));
    const std::uint32_t afterSeeding = PlatformSeed;
    TIsaac expected(seed);

    PlatformSeed = 0;
    const std::int32_t first = Roll(1000000007);
    ASSERT_NE(SharedIsaac(), nullptr);
    EXPECT_EQ(SharedIsaac()->Memory, expected.Memory);

    PlatformSeed = afterSeeding;
    const auto w = static_cast<std::uint32_t>(PlatformRandom(65535));
    EXPECT_EQ(first, MixRoll(expected.Next(), w, 1000000007));
}

TEST_F(Dice, EveryRollTakesOneWordAndOneGeneralDraw)
{
    Roll(5);
    const std::int32_t index = SharedIsaac()->ResultIndex;
    const std::uint32_t seed = PlatformSeed;
    EXPECT_EQ(Roll(1), 0);
    EXPECT_EQ(SharedIsaac()->ResultIndex, index + 1);
    EXPECT_EQ(PlatformSeed, seed * 134775813u + 1u);
}

TEST(MixRoll, SumsInSixtyFourBits)
{
    EXPECT_EQ(MixRoll(4294967295u, 1u, 10), 6) << "a 32-bit sum would give 0";
    EXPECT_EQ(MixRoll(4294967295u, 65534u, 2147483647), static_cast<std::int32_t>((4294967295ull + 65534ull) % 2147483647ull));
    EXPECT_EQ(MixRoll(7u, 0u, 1), 0);
}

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

TEST_F(Dice, SeedPlatformRandomReadsTheClock)
{
    const auto before = TimeOfDaySeed(std::chrono::system_clock::now());
    SeedPlatformRandom();
    const auto after = TimeOfDaySeed(std::chrono::system_clock::now());
    if (before <= after) { // not across midnight
        EXPECT_TRUE(PlatformSeed >= before && PlatformSeed <= after);
    }
}

struct RoundedCase {
    std::int32_t lo, hi;
    std::map<std::string, int> counts;
};

class RollRoundedRanges : public testing::TestWithParam<RoundedCase> {};

TEST_P(RollRoundedRanges, GiveEachValueItsShareOfOutcomes)
{
    const auto& c = GetParam();
    std::map<std::string, int> counts;
    for (std::int32_t r = 0; r < c.hi - c.lo; ++r) {
        TScriptedDice dice{R(c.hi - c.lo, r)};
        ++counts[RollRounded(c.lo, c.hi)];
    }
    EXPECT_EQ(counts, c.counts);
}

std::map<std::string, int> Steps(int from, int to, int each)
{
    std::map<std::string, int> m;
    for (int v = from; v <= to; v += 5)
        m[std::to_string(v)] = each;
    return m;
}

INSTANTIATE_TEST_SUITE_P(
    UsedRanges, RollRoundedRanges,
    testing::Values(RoundedCase{10, 250, Steps(10, 245, 5)}, RoundedCase{30, 60, Steps(30, 55, 5)},
                    RoundedCase{10, 60, Steps(10, 55, 5)},
                    RoundedCase{1, 24, {{"1", 4}, {"5", 5}, {"10", 5}, {"15", 5}, {"20", 4}}},
                    RoundedCase{1, 30, {{"1", 4}, {"5", 5}, {"10", 5}, {"15", 5}, {"20", 5}, {"25", 5}}},
                    RoundedCase{1, 12, {{"1", 4}, {"5", 5}, {"10", 2}}}, RoundedCase{1, 3, {{"1", 2}}},
                    RoundedCase{1, 8, {{"1", 4}, {"5", 3}}}),
    [](const auto& info) {
        return "lo" + std::to_string(info.param.lo) + "_hi" + std::to_string(info.param.hi);
    });

TEST_F(Dice, ScriptReplacesBothGeneratorsAndLeavesThemAlone)
{
    {
        TScriptedDice dice{R(6, 5), P(7, 3)};
        EXPECT_EQ(Roll(6), 5);
        EXPECT_EQ(PlatformRandom(7), 3);
        EXPECT_THROW(Roll(6), std::logic_error);
    }
    EXPECT_EQ(PlatformSeed, 0u);
    EXPECT_EQ(SharedIsaac(), nullptr);
}

} // namespace
