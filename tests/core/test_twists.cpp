/*
 * Tests RollSpecial, which builds the Special line from a fixed series of checks, each adding its
 * own CRLF-terminated item when it passes. When none passes, the line is the bare None with no
 * line end. A rare check or a twist check that passes makes one more draw to choose which rare
 * item or twist is written. That draw is taken straight after its own check and before the next
 * check.
 */
#include "line_case.h"
#include "surge.h"

#include <gtest/gtest.h>

namespace {

// Both items end in CRLF like every item and are reused across cases, so editing one updates each
// expected line that holds it.
const std::string Cascade = "cascade: roll additional surge.\r\n";
const std::string Insight = "Insight: caster knows surge effects (if not obvious).\r\n";

class ExtraItems : public testing::TestWithParam<LineCase> {};

TEST_P(ExtraItems, IsBuiltFromTheChecksThatPass)
{
    // The same driver as the target tests, aimed at Special instead.
    ExpectLine(GetParam(), RollSpecial, &SurgeSheet::Special);
}

// The checks run cascade, rare, insight, twist, and the cases sit on each cut: cascade passes at
// 14 but not 15, rare at 7 but not 8, insight at 49 but not 50, twist at 19 but not 20; all four
// at 0 give the items in that order, ending with Mold for twist 0.
INSTANTIATE_TEST_SUITE_P(
    Checks, ExtraItems,
    testing::Values(
        LineCase{"nothing_passes_gives_None_without_line_end", {R(100, 15), R(100, 8), R(100, 50), R(100, 20)}, "None"},
        LineCase{"nothing_passes_at_the_top", {R(100, 99), R(100, 99), R(100, 99), R(100, 99)}, "None"},
        LineCase{"only_insight", {R(100, 15), R(100, 8), R(100, 49), R(100, 20)}, Insight},
        LineCase{"only_cascade", {R(100, 14), R(100, 8), R(100, 50), R(100, 20)}, Cascade},
        LineCase{"all_four_in_order",
                 {R(100, 0), R(100, 0), R(44, 0), R(100, 0), R(100, 0), P(7, 0)},
                 Cascade + "Dead: DM defined area turns into dead magic zone.\r\n" + Insight +
                     "Mold: caster can choose to reroll surge (but is not necisarily aware what this surge "
                     "does).\r\n"},
        LineCase{"rare_last_of_dead",
                 {R(100, 20), R(100, 7), R(44, 10), R(100, 90), R(100, 90)},
                 "Dead: DM defined area turns into dead magic zone.\r\n"},
        LineCase{"rare_first_of_wild",
                 {R(100, 20), R(100, 7), R(44, 11), R(100, 90), R(100, 90)},
                 "Wild: DM defined Area turns into wild magic zone.\r\n"},
        LineCase{"rare_modify",
                 {R(100, 20), R(100, 7), R(44, 30), R(100, 90), R(100, 90)},
                 "Modify: Caster can choose to change one surge parameter.\r\n"},
        LineCase{"rare_burn",
                 {R(100, 20), R(100, 7), R(44, 40), R(100, 90), R(100, 90)},
                 "Burn: Surge is burned into casters mind, and could make a normal spell of it later.\r\n"},
        LineCase{"rare_permanency",
                 {R(100, 20), R(100, 7), R(44, 41), R(100, 90), R(100, 90)},
                 "Rare: Permanency: Caster can choose to make the surge permanent.\r\n"},
        LineCase{"rare_tsunami",
                 {R(100, 20), R(100, 7), R(44, 42), R(100, 90), R(100, 90)},
                 "Rare: Energy Tsunami: Above ground, a huge blanket of energy of many miles wide hurdles in "
                 "direction of the caster, ten minutes distance, destroying everything in its path.\r\n"},
        LineCase{"rare_rift",
                 {R(100, 20), R(100, 7), R(44, 43), R(100, 90), R(100, 90)},
                 "Rare: Spatial Rift: Space is torn, ripping a permanent hole to another plane.\r\n"},
        // The twist is a PlatformRandom(7) draw: the script rejects a Roll(7) there.
        LineCase{"twist_weaken",
                 {R(100, 20), R(100, 8), R(100, 50), R(100, 19), P(7, 1)},
                 "Weaken: caster can halve the surges power.\r\n"},
        LineCase{"twist_strengthen",
                 {R(100, 20), R(100, 8), R(100, 50), R(100, 19), P(7, 2)},
                 "Strengthen: caster can add a thendril, tripling the surges power.\r\n"},
        LineCase{"twist_control",
                 {R(100, 20), R(100, 8), R(100, 50), R(100, 19), P(7, 3)},
                 "Control: caster can stop or abort surge at any time.\r\n"},
        LineCase{"twist_delay",
                 {R(100, 20), R(100, 8), R(100, 50), R(100, 19), P(7, 4)},
                 "Delay: surge is delayed to next round.\r\n"},
        LineCase{"twist_resist",
                 {R(100, 20), R(100, 8), R(100, 50), R(100, 19), P(7, 5)},
                 "Resist: Target can save vs. will to cancel surge.\r\n"},
        LineCase{"twist_alternate_reality",
                 {R(100, 20), R(100, 8), R(100, 50), R(100, 19), P(7, 6)},
                 "Alternate Reality: Everyone regards the effects as if it has always been there.\r\n"}),
    CaseName);

} // namespace
