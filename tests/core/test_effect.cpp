/*
 * Tests RollEffect. Without templates, the main Roll(24) picks one of 24 built-in outcomes. Each
 * case scripts the draws that outcome needs, and the whole Effect line is compared. Other tests
 * use the roar cue to show when the Target and Effect lines are written relative to being draws.
 * One test shows that a template list widens the main roll, and one checks that RollSurge rolls
 * Target, Duration, Effect and Special in that order.
 */
#include "scripted_dice.h"
#include "surge.h"

#include <gtest/gtest.h>

namespace {

struct EffectCase {
    std::string name;
    std::vector<TDraw> draws; // after the main roll
    std::string expected;
};

// Being rolls: 3 Dwarf/Dwarves, 0 Human/Humans, 26 Drow, 172 Tako/Takos.
// Place rolls: Roll(19) 2 city, 15 a lair.  Object rolls: 0 weapon(s), 27 mud.
class EffectLine : public testing::TestWithParam<std::pair<int, EffectCase>> {};

TEST_P(EffectLine, BuildsItsOutcome)
{
    // outcome is the main Roll(24) result, and c scripts everything after it.
    const auto& [outcome, c] = GetParam();
    const TEffectList emptyList;
    SurgeSheet sheet;
    TScriptedDice dice{R(24, outcome)};
    dice.Add(c.draws);
    RollEffect(dice, sheet, emptyList);
    EXPECT_EQ(sheet.Effect, c.expected);
    EXPECT_EQ(dice.Left(), 0u) << dice.Remaining();
    // Outcome 12 is the only outcome that writes the Target line; every other outcome leaves it at
    // the start sheet's "None".
    EXPECT_EQ(sheet.Target, outcome == 12 ? "The local area" : "None");
}

std::string Name(const testing::TestParamInfo<std::pair<int, EffectCase>>& info)
{
    return "outcome" + std::to_string(info.param.first) + "_" + info.param.second.name;
}

// Examples: outcome 5 draws four beings in order to fill slots 1 to 4. Outcome 7 draws colour and
// then shade. Outcomes 18 and 19 add 3 to R(6), so 0 gives level 3 and 5 gives level 8. Outcome 17
// keeps the place in lower case at the start of the sentence. Outcome 0 keeps the doubled
// ampersand as written.
INSTANTIATE_TEST_SUITE_P(
    BuiltIn, EffectLine,
    testing::Values(
        std::pair{0, EffectCase{"keeps_doubled_ampersand",
                                {},
                                "A Random object from the AD&&D table falls on the targets head (or in the targets "
                                "area). if there are more than one target the object is duplicated."}},
        std::pair{1, EffectCase{"being", {R(2, 0), R(173, 3)}, "The nearest Dwarf is teleported near the target."}},
        std::pair{1, EffectCase{"lair",
                                {R(2, 1), R(19, 15), R(173, 0)},
                                "The nearest Human Lair is teleported near the target."}},
        std::pair{
            2, EffectCase{"voice", {R(2, 0), R(173, 3)}, "Target hears the voice of the nearest Dwarf call for help."}},
        std::pair{2, EffectCase{"battlecries", {R(2, 1), R(173, 3)}, "Target hears the battlecries of many Dwarves."}},
        std::pair{3, EffectCase{"sworn_enemy",
                                {R(2, 0), R(173, 3)},
                                "Target regards the nearest Dwarf as his/her sworn enemy."}},
        std::pair{4, EffectCase{"best_friend",
                                {R(2, 1), R(173, 3)},
                                "Target regards the nearest Dwarf as his/her best friend."}},
        std::pair{5, EffectCase{"four_beings_in_order",
                                {R(173, 0), R(173, 3), R(173, 26), R(173, 172)},
                                "Each individual target is attacked by 1d6+2: (1d4, 1=Humans,2=Dwarves, 3=Drow, "
                                "4=Takos)."}},
        std::pair{
            6,
            EffectCase{"ends_in_parenthesis", {R(173, 3)}, "Target gets a pet/guardian Dwarf. (Max duration, 1 year)"}},
        std::pair{7, EffectCase{"colour_and_shade", {R(9, 2), R(20, 1)}, "Target turns blue(very dark)."}},
        std::pair{8, EffectCase{"objects_then_magnitude",
                                {R(32, 0), R(11, 9)},
                                "All weapons worn by target(s) are three times as useful/strong/powerful. (max "
                                "duration is one week on players)."}},
        std::pair{9, EffectCase{"spells",
                                {R(2, 0), R(11, 0)},
                                "All spells cast by target(s) are one quarter as useful/strong/powerful. (max "
                                "duration is one week on players)."}},
        std::pair{9, EffectCase{"attacks",
                                {R(2, 1), R(11, 10)},
                                "All attacks done by target(s) are ten times as useful/strong/powerful. (max "
                                "duration is one week on players)."}},
        std::pair{
            10,
            EffectCase{"place", {R(2, 0), R(19, 2)}, "Nearest city will be behind the next corner the target turns."}},
        std::pair{10, EffectCase{"being", {R(2, 1), R(173, 3)}, "Nearest Dwarf is teleported just above the target."}},
        std::pair{11, EffectCase{"other_plane", {R(2, 0), R(32, 27)}, "A mud from another plane falls on the target."}},
        std::pair{11, EffectCase{"nearest", {R(2, 1), R(32, 0)}, "Nearest weapon falls on the target."}},
        std::pair{12, EffectCase{"plague", {R(173, 107)}, "Orcs form a plague/cause problems in the local area."}},
        std::pair{13, EffectCase{"being_then_gesture",
                                 {R(173, 3), R(11, 8)},
                                 "A Dwarf appears somewhere inside the duration, sits on the target, and dissapears."}},
        std::pair{14, EffectCase{"enemy", {R(173, 3)}, "Nearest Dwarf regards the target as his/her sworn enemy."}},
        std::pair{15, EffectCase{"friend", {R(173, 3)}, "Nearest Dwarf regards the target as his/her best friend."}},
        std::pair{16, EffectCase{"body_part_then_objects", {R(10, 9), R(32, 27)}, "Targets arms turn into mud."}},
        std::pair{17,
                  EffectCase{"lower_case_place_first", {R(2, 1), R(19, 0)}, "river switches place with the target."}},
        std::pair{
            18,
            EffectCase{"lowest_level", {R(6, 0)}, "Target affected by a Random level 3 spell. (rolled by caster)."}},
        std::pair{
            19,
            EffectCase{"highest_level", {R(6, 5)}, "Target affected by a Random level 8 spell. (rolled by caster)."}},
        std::pair{
            20,
            EffectCase{"splits", {R(2, 0), R(32, 0)}, "Target splits in two identical targets when hit by weapons."}},
        std::pair{20, EffectCase{"slain", {R(2, 1), R(32, 0)}, "Target is instantly slain when hit by weapons."}},
        std::pair{21, EffectCase{"ends_in_parenthesis",
                                 {R(32, 0)},
                                 "Target turns into a sentient weapon. (can speak, but not act)"}},
        std::pair{22, EffectCase{"spells", {R(2, 0), R(173, 3)}, "Target cannot cast spells at Dwarves anymore."}},
        std::pair{22, EffectCase{"attacks", {R(2, 1), R(173, 3)}, "Target cannot attack any Dwarves anymore."}},
        std::pair{23, EffectCase{"portal",
                                 {},
                                 "A portal near the caster is opened that leads to one of the targets (and from that "
                                 "target to the caster, ofcourse). If the target IS the caster a minor globe of "
                                 "anihilation will be formed."}}),
    Name);

// Being 137 roars when it is drawn. The Target line already reads "The local area" at that point,
// so it is written before the being draw.
TEST(EffectLine, PlagueWritesTheTargetLineBeforeDrawingItsBeings)
{
    SurgeSheet sheet;
    std::vector<std::string> targetAtRoar;
    TScriptedDice dice{R(24, 12), R(173, 137)};
    dice.PlayRoar = [&] { targetAtRoar.push_back(sheet.Target); };
    RollEffect(dice, sheet, {});
    EXPECT_EQ(targetAtRoar, std::vector<std::string>{"The local area"});
    EXPECT_EQ(sheet.Effect, "Pitfiends form a plague/cause problems in the local area.");
}

// Of the four beings, 93, 168 and 126 roar and 0 does not. Every roar sees Effect still at "None",
// so the line is written only after all four picks.
TEST(EffectLine, EachRoarPickRoarsOnceBeforeTheLineIsWritten)
{
    SurgeSheet sheet;
    std::vector<std::string> effectAtRoar;
    TScriptedDice dice{R(24, 5), R(173, 93), R(173, 0), R(173, 168), R(173, 126)};
    dice.PlayRoar = [&] { effectAtRoar.push_back(sheet.Effect); };
    RollEffect(dice, sheet, {});
    EXPECT_EQ(effectAtRoar, (std::vector<std::string>{"None", "None", "None"}));
    EXPECT_EQ(sheet.Effect,
              "Each individual target is attacked by 1d6+2: (1d4, 1=dragons,2=Humans, 3=tarrasque, 4=Good Dragons).");
}

// With a one-entry list the main roll becomes Roll(61). Result 23 still gives the built-in portal.
// Results 24 and 60 both reach the template through R(1, 0) and a further R(32) draw; the template
// text is used as is, and the Target line becomes "See effect.".
TEST(EffectLine, WithTemplatesTheRollCoversTheListToo)
{
    const TEffectList list{"A template."};
    SurgeSheet sheet;
    {
        TScriptedDice dice{R(61, 23)};
        RollEffect(dice, sheet, list);
        EXPECT_EQ(sheet.Effect.substr(0, 17), "A portal near the");
    }
    {
        TScriptedDice dice{R(61, 24), R(1, 0), R(32, 0)};
        RollEffect(dice, sheet, list);
        EXPECT_EQ(sheet.Effect, "A template.");
        EXPECT_EQ(sheet.Target, "See effect.");
    }
    {
        TScriptedDice dice{R(61, 60), R(1, 0), R(32, 0)};
        RollEffect(dice, sheet, list);
        EXPECT_EQ(sheet.Effect, "A template.");
    }
}

// The plague effect overwrites the Caster target that was rolled first. Special takes four
// Roll(100) draws, and a 0 on the third gives the insight text.
TEST(Surge, RollsTargetDurationEffectSpecialInOrder)
{
    SurgeSheet sheet;
    TScriptedDice dice{R(47, 0),                                       // Target: Caster
                       R(109, 94),                                     // Duration: Permanent
                       R(24, 12),  R(173, 3),                          // Effect: plague, over the Target line
                       R(100, 99), R(100, 99), R(100, 0), R(100, 99)}; // Special: insight
    RollSurge(dice, sheet, {});
    EXPECT_EQ(dice.Left(), 0u) << dice.Remaining();
    EXPECT_EQ(sheet,
              (SurgeSheet{"The local area", "Permanent.", "Insight: caster knows surge effects (if not obvious).\r\n",
                          "Dwarves form a plague/cause problems in the local area."}));
}

} // namespace
