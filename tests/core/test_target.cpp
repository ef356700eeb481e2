/*
 * Tests RollTarget, which fills a sheet's Target line from a first draw and, for some rows,
 * further draws for a being, a radius, a reach or an encounter verb. Each case lists those draws
 * in the order the line takes them, together with the exact text expected. ExpectLine runs each
 * case against the Target member. A separate test checks when the roar of a roaring being sounds
 * relative to the writing of the line.
 */
#include "line_case.h"
#include "surge.h"

#include <gtest/gtest.h>

namespace {

class TargetLine : public testing::TestWithParam<LineCase> {};

TEST_P(TargetLine, BuildsItsOutcomeInItsOrderOfDraws)
{
    // Passing &SurgeSheet::Target lets the same ExpectLine serve the Special line in the twist
    // tests.
    ExpectLine(GetParam(), RollTarget, &SurgeSheet::Target);
}

// Being rolls used below: 3 Dwarf/Dwarves, 0 Human/Humans, 172 Tako/Takos.
// Radius rolls: Roll(240) 25 -> 35, 0 -> 10, 239 -> 245.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, TargetLine,
    testing::Values(
        LineCase{"caster_first", {R(47, 0)}, "Caster."}, LineCase{"caster_last", {R(47, 2)}, "Caster."},
        LineCase{
            "caster_allies_first", {R(47, 3), R(240, 0)}, "Spell caster and casters allies within 10 feet radius."},
        LineCase{
            "caster_allies_last", {R(47, 4), R(240, 239)}, "Spell caster and casters allies within 245 feet radius."},
        LineCase{"partmember_first", {R(47, 5)}, "Random Partmember."},
        LineCase{"partmember_last", {R(47, 9)}, "Random Partmember."},
        LineCase{"enemy_first", {R(47, 10)}, "Random Enemy (Preferably near the caster)."},
        LineCase{"enemy_last", {R(47, 14)}, "Random Enemy (Preferably near the caster)."},
        LineCase{"spell_target_first", {R(47, 15)}, "Spell target."},
        LineCase{"spell_target_last", {R(47, 22)}, "Spell target."},
        LineCase{
            "target_allies_first", {R(47, 23), R(240, 25)}, "Spell target and targets allies within 35 feet radius."},
        LineCase{
            "target_allies_last", {R(47, 25), R(240, 25)}, "Spell target and targets allies within 35 feet radius."},
        LineCase{"crowd_in_yards_draws_being_then_radius",
                 {R(47, 26), R(173, 3), R(240, 25)},
                 "All Dwarves in a 35 yard radius."},
        LineCase{"crowd_in_yards_last", {R(47, 28), R(173, 0), R(240, 0)}, "All Humans in a 10 yard radius."},
        LineCase{"one_in_yards_draws_being_then_radius",
                 {R(47, 29), R(173, 3), R(240, 239)},
                 "A Random Dwarf in a 245 yard radius."},
        LineCase{"one_in_yards_last", {R(47, 31), R(173, 172), R(240, 25)}, "A Random Tako in a 35 yard radius."},
        LineCase{"seen_by_caster_first", {R(47, 32), R(173, 172)}, "All Takos in visible range of the caster."},
        LineCase{"seen_by_caster_last", {R(47, 33), R(173, 0)}, "All Humans in visible range of the caster."},
        LineCase{"seen_by_target_first", {R(47, 34), R(173, 3)}, "All Dwarves in visible range of the spell target."},
        LineCase{"seen_by_target_last", {R(47, 35), R(173, 3)}, "All Dwarves in visible range of the spell target."},
        LineCase{
            "far_continent_reach_before_beings", {R(47, 36), R(5, 0), R(173, 3)}, "All Dwarves on this continent!."},
        LineCase{"far_plane", {R(47, 36), R(5, 1), R(173, 3)}, "All Dwarves on this plane!."},
        LineCase{"far_all_planes", {R(47, 36), R(5, 2), R(173, 3)}, "All Dwarves on all planes!."},
        LineCase{"far_single_plane_first", {R(47, 36), R(5, 3), R(173, 3)}, "All Dwarves on a single random plane.."},
        LineCase{"far_single_plane_last", {R(47, 36), R(5, 4), R(173, 0)}, "All Humans on a single random plane.."},
        LineCase{
            "meets_caster_draws_being_then_verb", {R(47, 37), R(173, 3), R(13, 0)}, "Next Dwarf talked to by Caster."},
        LineCase{"meets_caster_last", {R(47, 42), R(173, 172), R(13, 12)}, "Next Tako casted upon by Caster."},
        LineCase{"meets_spell_target", {R(47, 43), R(173, 3), R(13, 5)}, "Next Dwarf killed by spell target."},
        LineCase{"random_plane", {R(47, 44), R(173, 0)}, "A Human on a Random plane."},
        LineCase{"meets_any_partymember", {R(47, 45), R(173, 3), R(13, 8)}, "Next Dwarf healed by any partymember."},
        LineCase{"meets_random_partymember_keeps_trailing_blank",
                 {R(47, 46), R(173, 3), R(13, 7)},
                 "Next Dwarf passed by a Random partymember ."}),
    CaseName);

TEST(TargetLine, RoarSoundsBeforeTheLineChanges)
{
    // A fresh sheet's Target reads None, as recorded below, until RollTarget writes it.
    SurgeSheet sheet;
    std::vector<std::string> seen;
    // The being entry 93 is the roaring dragon row of the beings table, so exactly one roar is
    // expected.
    TScriptedDice dice{R(47, 26), R(173, 93), R(240, 0)};
    // Capturing sheet by reference lets the hook read Target as it stands at the instant of the
    // roar.
    dice.PlayRoar = [&] { seen.push_back(sheet.Target); };
    RollTarget(dice, sheet);
    // A single recorded None shows the roar sounded once and before the line was written; had it
    // come after, the full line would have been recorded.
    EXPECT_EQ(seen, std::vector<std::string>{"None"});
    // The crowd row uses the plural, here the lower-case dragons from the beings table.
    EXPECT_EQ(sheet.Target, "All dragons in a 10 yard radius.");
}

} // namespace
