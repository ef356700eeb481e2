// Whole surges from fixed seeds, pinning the complete chain of draws from
// the clock reading to the four lines.
#include "effectlist.h"
#include "rollcontext.h"
#include "surge.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The three templates cover the expansion paths: both lowercase placeholders plus objects, no
// placeholder at all (Target becomes See effect.), and caster alone.
const TEffectList SampleList{"%target% and %caster% swap %objects%.", "The sky turns plaid.", "%caster% hiccups."};

// withList picks SampleList or an empty list; the name lambda marks the empty-list runs as
// builtin.
struct GoldenCase {
    std::uint32_t seed;
    bool withList;
    std::vector<std::string> surges; // CopyText of the first surges, one after another
};

class Golden : public testing::TestWithParam<GoldenCase> {};

// One context and one sheet serve every surge of a case, so each surge continues the draw stream
// the previous one left. The expected texts therefore pin the number and order of draws across
// surges, not just within one surge.
TEST_P(Golden, SurgesFromASeed)
{
    const auto& c = GetParam();
    TRollContext dice;
    // The seed must be set before the first roll; the cases span 0 to 4294967295, the largest
    // 32-bit value.
    dice.PlatformSeed = c.seed;
    SurgeSheet sheet;
    std::vector<std::string> got;
    for (std::size_t i = 0; i < c.surges.size(); ++i) {
        // With an empty list, none of the builtin cases' effect lines come from SampleList.
        RollSurge(dice, sheet, c.withList ? SampleList : TEffectList{});
        // As the expected texts show, CopyText ends each line with CRLF, and a Special other than
        // None is followed by an empty line before Effect.
        got.push_back(CopyText(sheet));
    }
    EXPECT_EQ(got, c.surges);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Seeds, Golden,
    testing::Values(
        GoldenCase{0u, false, {
            "Target: Next rat talked to by Caster.\r\n"
            "Duration: 1 month.\r\n"
            "Special: Weaken: caster can halve the surges power.\r\n"
            "\r\n"
            "Effect: Target regards the nearest Mind Flayer as his/her best friend.\r\n",
            "Target: Next spider healed by any partymember.\r\n"
            "Duration: 15 hours.\r\n"
            "Special: None\r\n"
            "Effect: Jelly switches place with the target.\r\n",
            "Target: Spell target.\r\n"
            "Duration: 1 hour.\r\n"
            "Special: cascade: roll additional surge.\r\n"
            "\r\n"
            "Effect: Targets arms turn into spellbooks.\r\n",
            "Target: Next Undead touched by any partymember.\r\n"
            "Duration: 5 months.\r\n"
            "Special: None\r\n"
            "Effect: The nearest treasure is teleported near the target.\r\n"
        }},
        GoldenCase{43200000u, true, {
            "Target: Next MuckDweller talked to by Caster.\r\n"
            "Duration: Until target gets uncursed.\r\n"
            "Special: Dead: DM defined area turns into dead magic zone.\r\n"
            "\r\n"
            "Effect: Target regards the nearest Drow as his/her sworn enemy.\r\n",
            "Target: Random Enemy (Preferably near the caster).\r\n"
            "Duration: 50 seconds.\r\n"
            "Special: None\r\n"
            "Effect: magical monster and target swap intelligent weapons.\r\n",
            "Target: All Evil dragons in visible range of the caster.\r\n"
            "Duration: 5 days.\r\n"
            "Special: None\r\n"
            "Effect: Nearest Drow is teleported just above the target.\r\n",
            "Target: Spell target and targets allies within 75 feet radius.\r\n"
            "Duration: 10 days.\r\n"
            "Special: cascade: roll additional surge.\r\n"
            "Insight: caster knows surge effects (if not obvious).\r\n"
            "\r\n"
            "Effect: lich and target swap weapons.\r\n"
        }},
        GoldenCase{86399999u, true, {
            "Target: A Random person in a 95 yard radius.\r\n"
            "Duration: Happens everytime the target eats in the next 10 minutes.\r\n"
            "Special: Insight: caster knows surge effects (if not obvious).\r\n"
            "\r\n"
            "Effect: Dwarf and target swap corpses.\r\n",
            "Target: Spell target.\r\n"
            "Duration: 20 hours.\r\n"
            "Special: None\r\n"
            "Effect: Target turns into a sentient ring. (can speak, but not act)\r\n",
            "Target: All Mages in visible range of the caster.\r\n"
            "Duration: Happens everytime the target eats in the next 5 days.\r\n"
            "Special: None\r\n"
            "Effect: Target regards the nearest Half-Elf as his/her best friend.\r\n",
            "Target: Next Creature attacked by spell target.\r\n"
            "Duration: Until target gets uncursed.\r\n"
            "Special: None\r\n"
            "Effect: vegitation switches place with the target.\r\n"
        }},
        GoldenCase{12345u, false, {
            "Target: Next Partymember passed by Caster.\r\n"
            "Duration: Happens every morning when target wakes in the next 10 hours.\r\n"
            "Special: Control: caster can stop or abort surge at any time.\r\n"
            "\r\n"
            "Effect: Target hears the battlecries of many Partymembers.\r\n",
            "Target: Caster.\r\n"
            "Duration: Happens everytime the target kills something in the next 5 hours.\r\n"
            "Special: Insight: caster knows surge effects (if not obvious).\r\n"
            "Alternate Reality: Everyone regards the effects as if it has always been there.\r\n"
            "\r\n"
            "Effect: Target affected by a Random level 8 spell. (rolled by caster).\r\n",
            "Target: Random Partmember.\r\n"
            "Duration: 5 days.\r\n"
            "Special: None\r\n"
            "Effect: Nearest skeleton regards the target as his/her best friend.\r\n",
            "Target: Spell caster and casters allies within 65 feet radius.\r\n"
            "Duration: 10 days.\r\n"
            "Special: Insight: caster knows surge effects (if not obvious).\r\n"
            "\r\n"
            "Effect: Target turns into a sentient sharp object. (can speak, but not act)\r\n"
        }},
        GoldenCase{4294967295u, true, {
            "Target: Random Partmember.\r\n"
            "Duration: Permanent.\r\n"
            "Special: None\r\n"
            "Effect: Target turns black.\r\n",
            "Target: Random Partmember.\r\n"
            "Duration: 15 days.\r\n"
            "Special: Insight: caster knows surge effects (if not obvious).\r\n"
            "\r\n"
            "Effect: Target regards the nearest Sorcerer as his/her sworn enemy.\r\n",
            "Target: Random Enemy (Preferably near the caster).\r\n"
            "Duration: Happens everytime the target eats in the next 20 minutes.\r\n"
            "Special: cascade: roll additional surge.\r\n"
            "Insight: caster knows surge effects (if not obvious).\r\n"
            "\r\n"
            "Effect: Mage and target swap gems.\r\n",
            "Target: See effect.\r\n"
            "Duration: 15 hours.\r\n"
            "Special: Insight: caster knows surge effects (if not obvious).\r\n"
            "\r\n"
            "Effect: The sky turns plaid.\r\n"
        }}),
    [](const auto& info) { return "seed" + std::to_string(info.param.seed) + (info.param.withList ? "_list" : "_builtin"); });
// clang-format on

// What a context rolls, and how often it roars.
struct TRun {
    // One context's output: its surge texts in order and how many times PlayRoar fired.
    std::vector<std::string> surges;
    int roars = 0;
    // Defaulted equality compares both members, so a roar heard by the wrong context fails the
    // comparison.
    friend bool operator==(const TRun&, const TRun&) = default;
};

// Two contexts share nothing: rolled in turn, each gives the surges and the
// roars it gives alone.
TEST(Golden, ContextsRolledInTurnDoNotMeet)
{
    constexpr int Surges = 50;
    // alone rolls one seed with nothing else in between, giving the reference run.
    auto alone = [](std::uint32_t seed) {
        TRollContext dice;
        dice.PlatformSeed = seed;
        TRun run;
        dice.PlayRoar = [&] { ++run.roars; };
        SurgeSheet sheet;
        for (int i = 0; i < Surges; ++i) {
            RollSurge(dice, sheet, SampleList);
            run.surges.push_back(CopyText(sheet));
        }
        return run;
    };
    // The two contexts alternate surge by surge, with separate sheets and separate roar callbacks.
    // Any state they shared would shift one context's draws and break the match with its lone run.
    TRollContext first, second;
    first.PlatformSeed = 1;
    second.PlatformSeed = 2;
    TRun one, two;
    first.PlayRoar = [&] { ++one.roars; };
    second.PlayRoar = [&] { ++two.roars; };
    SurgeSheet a, b;
    for (int i = 0; i < Surges; ++i) {
        RollSurge(first, a, SampleList);
        RollSurge(second, b, SampleList);
        one.surges.push_back(CopyText(a));
        two.surges.push_back(CopyText(b));
    }
    EXPECT_EQ(one, alone(1));
    EXPECT_EQ(two, alone(2));
    // Different seeds must give different surges, or the comparisons above could pass with both
    // contexts reading one stream.
    EXPECT_NE(one.surges, two.surges);
    EXPECT_GT(one.roars + two.roars, 0) << "seeds whose surges roar, so that the cues are put to the test";
}

// A list saved as UTF-8 rolls what the same list saved as Windows-1252
// rolls, seed for seed.
TEST(Golden, Utf8ListRollsAsTheSameListInWindows1252)
{
    // The same three templates in Windows-1252 bytes. utf8 spells each non-ASCII character as its
    // UTF-8 sequence, and marked adds a byte order mark.
    const std::string ansi = "0001 %target% and %caster% swap caf\xE9s \x97 \x93%objects%\x94.\r\n"
                             "0002 The sky turns plaid \x80 na\xEFve.\r\n"
                             "0003 %caster% hiccups \x85 \xBD\xB0.\r\n";
    const std::string utf8 =
        "0001 %target% and %caster% swap caf\xC3\xA9s \xE2\x80\x94 \xE2\x80\x9C%objects%\xE2\x80\x9D.\r\n"
        "0002 The sky turns plaid \xE2\x82\xAC na\xC3\xAFve.\r\n"
        "0003 %caster% hiccups \xE2\x80\xA6 \xC2\xBD\xC2\xB0.\r\n";
    const TEffectList fromAnsi = ParseEffectList(ansi), fromUtf8 = ParseEffectList(utf8),
                      marked = ParseEffectList("\xEF\xBB\xBF" + utf8);
    // The rolling below only means something once the lists are equal, so ASSERT stops the test
    // here otherwise.
    ASSERT_EQ(fromUtf8, fromAnsi);
    ASSERT_EQ(marked, fromAnsi);
    // Thirty surges per seed from a fresh context each call, so both lists meet the same draws.
    const auto surges = [](std::uint32_t seed, const TEffectList& list) {
        TRollContext dice;
        dice.PlatformSeed = seed;
        SurgeSheet sheet;
        std::vector<std::string> got;
        for (int i = 0; i < 30; ++i) {
            RollSurge(dice, sheet, list);
            got.push_back(CopyText(sheet));
        }
        return got;
    };
    for (const std::uint32_t seed : {0u, 1u, 12345u, 43200000u, 4294967295u}) {
        const auto expected = surges(seed, fromAnsi);
        EXPECT_EQ(surges(seed, fromUtf8), expected) << seed;
        // At least one surge per seed must carry a byte from 0x80 up, so non-ASCII text reaches
        // the output and the comparison is not decided by ASCII alone.
        EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                                [](const std::string& surge) {
                                    return std::any_of(surge.begin(), surge.end(),
                                                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
                                }))
            << "the surges of seed " << seed << " hold no character past ASCII";
    }
}

} // namespace
