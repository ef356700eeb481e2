// The house rules of a run: their texts, the dice rolled in a line, only my
// list and no repeats, through the dice seam and with real dice.
#include "effectlist.h"
#include "rolleddice.h"
#include "rules.h"
#include "scripted_dice.h"
#include "surge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The four rule sets used below. The texts table fixes the field order: the first field alone is
// written "rl" (only my list), the second "rn" (no repeats) and the third "rd" (dice rolled).
constexpr TRules OnlyMyList{true, false, false};
constexpr TRules NoRepeats{false, true, false};
constexpr TRules RollDice{false, false, true};
constexpr TRules AllRules{true, true, true};

// ---- Their texts -------------------------------------------------------------

struct RulesTextCase {
    const char* name;
    TRules rules;
    const char* written;   // FormatRules
    const char* described; // DescribeRules
};

// Gtest finds this overload by argument lookup and prints only the case name, not a byte dump of
// the struct, when a case fails.
void PrintTo(const RulesTextCase& c, std::ostream* os)
{
    *os << c.name;
}

class RulesTexts : public testing::TestWithParam<RulesTextCase> {};

// Each rule set must be written and described as the table says. Every set with at least one rule
// must also read back from its written text to the same set; the empty set is only written and
// described, never parsed.
TEST_P(RulesTexts, AreWrittenReadAndNamed)
{
    const RulesTextCase& c = GetParam();
    EXPECT_EQ(FormatRules(c.rules), c.written);
    EXPECT_EQ(DescribeRules(c.rules), c.described);
    if (c.rules.Any()) {
        const TRulesParse parse = ParseRules(c.written);
        // ASSERT rather than EXPECT: when the parse fails, the test stops before *parse.Rules is
        // read from an empty result, and it prints the error.
        ASSERT_TRUE(parse.Rules) << parse.Error;
        EXPECT_EQ(*parse.Rules, c.rules);
    }
}

// The letters follow r in one fixed order, l then n then d. The description lists the rule names
// after "House rules: " in that same order, separated by commas. The "two" case is a set that is
// neither a single rule nor all of them.
INSTANTIATE_TEST_SUITE_P(
    Rules, RulesTexts,
    testing::Values(RulesTextCase{"none", {}, "", ""},
                    RulesTextCase{"only_my_list", OnlyMyList, "rl", "House rules: only my list"},
                    RulesTextCase{"no_repeats", NoRepeats, "rn", "House rules: no repeats"},
                    RulesTextCase{"dice_rolled", RollDice, "rd", "House rules: dice rolled"},
                    RulesTextCase{"two", {true, true, false}, "rln", "House rules: only my list, no repeats"},
                    RulesTextCase{"all", AllRules, "rlnd", "House rules: only my list, no repeats, dice rolled"}),
    [](const auto& info) { return std::string(info.param.name); });

// Reading depends on neither order nor case: "rdnl" reverses the letters, "RLND" is all upper case
// and "rNdL" mixes both, and each must give all three rules.
TEST(RulesTexts, AreReadInEitherCaseAndAnyOrder)
{
    for (const char* text : {"rdnl", "RLND", "rNdL"}) {
        const TRulesParse parse = ParseRules(text);
        ASSERT_TRUE(parse.Rules) << text << ": " << parse.Error;
        EXPECT_EQ(*parse.Rules, AllRules) << text;
    }
}

struct BadRulesCase {
    const char* name;
    const char* text;
    // A fragment the error must contain, matched with find so the rest of the message can be
    // worded freely.
    const char* says;
};

void PrintTo(const BadRulesCase& c, std::ostream* os)
{
    *os << c.name;
}

class BadRules : public testing::TestWithParam<BadRulesCase> {};

TEST_P(BadRules, AreRefusedSayingWhy)
{
    const BadRulesCase& c = GetParam();
    const TRulesParse parse = ParseRules(c.text);
    EXPECT_FALSE(parse.Rules);
    EXPECT_NE(parse.Error.find(c.says), std::string::npos) << parse.Error;
}

// The refusals: r alone names no rule. A letter or digit other than l, n and d is quoted back. A
// byte above 127 is named by its number, not printed. A repeated letter is named together with its
// rule. Valid letters without the leading r are refused.
INSTANTIATE_TEST_SUITE_P(Rules, BadRules,
                         testing::Values(BadRulesCase{"no_rule", "r", "name no rule"},
                                         BadRulesCase{"an_unknown_rule", "rlq", "unknown rule 'q'"},
                                         BadRulesCase{"a_digit", "rn2", "unknown rule '2'"},
                                         BadRulesCase{"a_byte_beyond_ascii", "rn\xE9", "unknown rule byte 233"},
                                         BadRulesCase{"a_rule_twice", "rnln", "n (no repeats) is written twice"},
                                         BadRulesCase{"no_r", "ln", "begin with r"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A run with only my list needs a template to draw. No list refuses it, whether alone or with the
// other rules, but a list holding one empty template does not. The other two rules without it are
// not refused when there is no list.
TEST(RulesRefused, OnlyMyListWithoutATemplate)
{
    const TEffectList none, oneEmpty{""};
    EXPECT_TRUE(RulesRefused(OnlyMyList, none));
    EXPECT_TRUE(RulesRefused(AllRules, none));
    EXPECT_FALSE(RulesRefused(OnlyMyList, oneEmpty)) << "an empty template is a template";
    EXPECT_FALSE(RulesRefused({false, true, true}, none));

    TScriptedDice dice{R(47, 0)};
    SurgeSheet sheet;
    TRunRules rules(OnlyMyList);
    // The check comes before any draw: RollEffect throws invalid_argument and the single scripted
    // draw is still there afterwards.
    EXPECT_THROW(RollEffect(dice, sheet, none, rules), std::invalid_argument);
    EXPECT_EQ(dice.Left(), 1u) << "a refused rule drew nothing";
}

// ---- Dice rolled -------------------------------------------------------------

struct DiceCase {
    const char* name;
    std::string text;
    std::vector<TDraw> draws;
    std::string expected;
};

void PrintTo(const DiceCase& c, std::ostream* os)
{
    *os << c.name;
}

// Builds count copies of one draw, for the 99-dice case. The cast is there because the vector's
// size constructor takes a size_t.
std::vector<TDraw> Times(int count, TDraw draw)
{
    return std::vector<TDraw>(static_cast<std::size_t>(count), draw);
}

class DiceInText : public testing::TestWithParam<DiceCase> {};

// RollDiceIn rewrites text in place, replacing each dice expression that stands apart with its
// total followed by the expression in brackets. scratch starts out non-empty, so the result cannot
// depend on it being empty.
TEST_P(DiceInText, AreRolledWhereTheyStandApart)
{
    const DiceCase& c = GetParam();
    TScriptedDice dice;
    dice.Add(c.draws);
    std::string text = c.text, scratch = "old";
    RollDiceIn(dice, text, scratch);
    EXPECT_EQ(text, c.expected);
    // No draw may be left over, so a case with no draws also proves that nothing was rolled.
    EXPECT_EQ(dice.Left(), 0u) << dice.Remaining();
}

// An expression is an optional count, d or D, the sides, and an optional sign with digits; a sign
// with no digit after it is left out, as in 1d6-sided. Counts run 1 to 99, sides 2 to 1000 and the
// bonus up to 999, so 0d6, 100d6, d1, 1d1001 and 1d6+1000 stay as written. A letter, digit,
// underscore or following d next to an expression leaves it alone. The largest total is 99 × 1000
// + 999 = 99999, and 1d4-5 gives -4.
INSTANTIATE_TEST_SUITE_P(
    Grammar, DiceInText,
    testing::Values(
        DiceCase{"three_dice", "dealing 3d6 fire damage", {R(6, 2), R(6, 3), R(6, 4)}, "dealing 12 (3d6) fire damage"},
        DiceCase{"bonus_before_a_colon", "attacked by 1d6+2: (", {R(6, 2)}, "attacked by 5 (1d6+2): ("},
        DiceCase{"malus_below_zero", "1d4-5", {R(4, 0)}, "-4 (1d4-5)"},
        DiceCase{"no_count_before_a_full_stop", "roll d20.", {R(20, 13)}, "roll 14 (d20)."},
        DiceCase{"after_a_bracket", "(1d4, 1=Orcs", {R(4, 2)}, "(3 (1d4), 1=Orcs"},
        DiceCase{"upper_case_d", "a D8 and 2D4", {R(8, 7), R(4, 0), R(4, 1)}, "a 8 (D8) and 3 (2D4)"},
        DiceCase{"the_largest", "99d1000+999", Times(99, R(1000, 999)), "99999 (99d1000+999)"},
        DiceCase{"the_smallest", "1d2+0 d2", {R(2, 0), R(2, 1)}, "1 (1d2+0) 2 (d2)"},
        DiceCase{"a_count_with_a_leading_zero", "01d6", {R(6, 5)}, "6 (01d6)"},
        DiceCase{"a_sign_with_no_digit_after_it", "1d6-sided", {R(6, 0)}, "1 (1d6)-sided"},
        DiceCase{"between_dashes", "-d6-", {R(6, 0)}, "-1 (d6)-"}, DiceCase{"one_side", "d1 1d1", {}, "d1 1d1"},
        DiceCase{"no_dice", "0d6", {}, "0d6"}, DiceCase{"too_many_dice", "100d6", {}, "100d6"},
        DiceCase{"too_many_sides", "1d1001", {}, "1d1001"}, DiceCase{"too_large_a_bonus", "1d6+1000", {}, "1d6+1000"},
        DiceCase{"an_ordinal", "the 2nd time", {}, "the 2nd time"},
        DiceCase{"inside_a_word", "add6 x3d6 3d6x d6_ 1d6+2x 1d6+2d4", {}, "add6 x3d6 3d6x d6_ 1d6+2x 1d6+2d4"},
        DiceCase{"a_letter_of_the_code_page",
                 "caf\xE9"
                 "d6 3d6\xE9",
                 {},
                 "caf\xE9"
                 "d6 3d6\xE9"},
        DiceCase{"a_sign_of_the_code_page",
                 "3d6\xD7"
                 "2",
                 {R(6, 0), R(6, 0), R(6, 0)},
                 "3 (3d6)\xD7"
                 "2"},
        DiceCase{"no_sides", "3d d 3d+2", {}, "3d d 3d+2"}, DiceCase{"nothing", "", {}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Only after the placeholders are filled, on each of the four lines in the
// order of the surge, after every draw of the sheet.
TEST(DiceRolled, RollTheFourLinesAfterTheSheet)
{
    // The template carries a dice expression, and its two draws are scripted after every draw of
    // the sheet's four lines. If the expression were rolled at any other point, the wrong roll
    // would take those draws.
    const TEffectList list{"%caster% takes 2d4 damage from %objects%"};
    TScriptedDice dice;
    dice.Add({R(47, 0)});                                       // Target: Caster.
    dice.Add({R(109, 0)});                                      // Duration: Instantaneous
    dice.Add({R(61, 30), R(1, 0), R(32, 0)});                   // Effect: the template, weapons
    dice.Add({R(100, 99), R(100, 99), R(100, 99), R(100, 99)}); // Special: None
    dice.Add({R(4, 1), R(4, 2)});                               // the dice, once the lines are written
    SurgeSheet sheet;
    TRunRules rules(RollDice);
    RollSurge(dice, sheet, list, rules);
    // The 5 is the total of the two draws scripted last; the rest of the line comes from the
    // earlier draws.
    EXPECT_EQ(sheet.Effect, "target takes 5 (2d4) damage from weapons");
    EXPECT_EQ(dice.Left(), 0u) << dice.Remaining();
}

// ---- Only my list ------------------------------------------------------------

class OnlyMyListRolls : public testing::TestWithParam<int> {};

// Wherever the Effect roll lands, the surge takes the template that the
// list's own draw picks, as an Effect roll of 24 to 60 does.
TEST_P(OnlyMyListRolls, TakeATemplateWhereverTheEffectRollLands)
{
    const TEffectList list{"First %objects%.", "Second, by the %target% and the %caster%."};
    // The parameter goes in as the Effect draw, and the draws after it are the same for every
    // value. The same sheet must come out each time, so under only my list the Effect draw does
    // not decide the template.
    TScriptedDice dice{R(61, GetParam()), R(2, 1), R(173, 3), R(32, 0)};
    SurgeSheet sheet;
    TRunRules rules(OnlyMyList);
    RollEffect(dice, sheet, list, rules);
    EXPECT_EQ(sheet.Effect, "Second, by the Dwarf and the target.");
    EXPECT_EQ(sheet.Target, "None") << "outcome 12 writes no Target line here";
    EXPECT_EQ(dice.Left(), 0u) << dice.Remaining();
}

// The values cover the ends 0 and 60 and both sides of the step from 23 to 24.
INSTANTIATE_TEST_SUITE_P(EffectRoll, OnlyMyListRolls, testing::Values(0, 5, 12, 18, 23, 24, 60),
                         [](const auto& info) { return "outcome" + std::to_string(info.param); });

// With real dice, not one surge of many takes a built-in effect.
TEST(OnlyMyList, NeverShowsABuiltInEffect)
{
    TEffectList list;
    for (int i = 0; i < 5; ++i)
        list.push_back("Mine " + std::to_string(i) + " with %objects%.");
    TRollContext dice;
    dice.PlatformSeed = 42;
    SurgeSheet sheet;
    TRunRules rules(OnlyMyList);
    for (int i = 0; i < 2000; ++i) {
        RollSurge(dice, sheet, list, rules);
        // rfind from position 0 that returns 0 is a starts-with test. ASSERT stops at the first
        // surge that breaks it and prints its index.
        ASSERT_EQ(sheet.Effect.rfind("Mine ", 0), 0u) << "surge " << i << ": " << sheet.Effect;
    }
}

// ---- No repeats --------------------------------------------------------------

// Templates that tell themselves apart: "Template 7.".
TEffectList Numbered(int count)
{
    TEffectList list;
    for (int i = 0; i < count; ++i)
        list.push_back("Template " + std::to_string(i) + ".");
    return list;
}

struct PoolCase {
    const char* name;
    int templates; // -1: the shipped list
    TRules rules;
};

void PrintTo(const PoolCase& c, std::ostream* os)
{
    *os << c.name;
}

// A count of zero or more builds that many numbered templates; a negative count loads the shipped
// list through LoadSurgeList.
TEffectList ListOf(const PoolCase& c)
{
    if (c.templates >= 0)
        return Numbered(c.templates);
    TEffectList list;
    LoadSurgeList(list, QUILLOVAR_SHIPPED_LIST);
    return list;
}

class NoRepeatPools : public testing::TestWithParam<PoolCase> {};

// Every effect of the pool once before any twice, cycle after cycle, and
// through Dweomer checks, some of which let a surge through.
TEST_P(NoRepeatPools, ShowEveryEffectOnceBeforeAnyTwice)
{
    const PoolCase& c = GetParam();
    const TEffectList list = ListOf(c);
    // EffectPool gives the number of distinct effects the rules allow on this list. It must be
    // above zero, or the three cycles checked below would be empty.
    const std::size_t pool = EffectPool(c.rules, list);
    ASSERT_GT(pool, 0u);
    TRollContext dice;
    dice.PlatformSeed = 7;
    SurgeSheet sheet;
    TRunRules rules(c.rules);
    std::vector<std::uint32_t> shown;
    // i counts commands, not effects: the loop runs until three whole pools have been shown,
    // however many commands show nothing.
    for (std::size_t i = 0; shown.size() < 3 * pool; ++i) {
        // Cleared before each command, so a command that shows no effect leaves None and is
        // skipped.
        rules.Shown.Last = TShownEffects::None;
        if (i % 3 == 2)
            DweomerCheck(dice, sheet, list, rules);
        else
            RollSurge(dice, sheet, list, rules);
        if (rules.Shown.Last == TShownEffects::None)
            continue;
        const std::uint32_t effect = rules.Shown.Last;
        // The numbering puts the built-in effects first, 0 to BuiltInEffectCount - 1, and the
        // list's templates after them in order.
        ASSERT_LT(effect, BuiltInEffectCount + list.size());
        if (c.rules.OnlyMyList) {
            ASSERT_GE(effect, BuiltInEffectCount);
        }
        if (effect >= BuiltInEffectCount && c.templates >= 0) {
            EXPECT_EQ(sheet.Effect, "Template " + std::to_string(effect - BuiltInEffectCount) + ".")
                << "the effect shown is the one counted";
        }
        shown.push_back(effect);
    }
    // The shown numbers are cut into three windows of pool length, one after another. A window
    // that holds pool distinct numbers showed no effect twice.
    for (std::size_t cycle = 0; cycle < 3; ++cycle) {
        const std::set<std::uint32_t> once(shown.begin() + static_cast<std::ptrdiff_t>(cycle * pool),
                                           shown.begin() + static_cast<std::ptrdiff_t>((cycle + 1) * pool));
        EXPECT_EQ(once.size(), pool) << "cycle " << cycle << " showed an effect twice";
    }
}

INSTANTIATE_TEST_SUITE_P(Pools, NoRepeatPools,
                         testing::Values(PoolCase{"one_template", 1, {true, true, false}},
                                         PoolCase{"two_templates", 2, {true, true, false}},
                                         PoolCase{"twenty_templates", 20, {true, true, false}},
                                         PoolCase{"the_built_in_effects", 0, NoRepeats},
                                         PoolCase{"twenty_templates_and_the_built_in_effects", 20, NoRepeats},
                                         PoolCase{"the_shipped_list", -1, NoRepeats},
                                         PoolCase{"the_shipped_list_only", -1, {true, true, false}},
                                         PoolCase{"the_shipped_list_with_every_rule", -1, AllRules}),
                         [](const auto& info) { return std::string(info.param.name); });

// The Effect roll is drawn again, with its draw of the list, while it lands
// on an effect shown already.
TEST(NoRepeats, DrawsTheEffectRollAgainOverAShownEffect)
{
    const TEffectList list = Numbered(2);
    TRunRules rules({true, true, false});
    SurgeSheet sheet;
    TScriptedDice dice{R(61, 40), R(2, 0), R(32, 0)};
    RollEffect(dice, sheet, list, rules);
    EXPECT_EQ(sheet.Effect, "Template 0.");
    // The first two draws land on template 0 again. It has been shown, so the Effect roll is drawn
    // again along with its list draw, and the next two draws give template 1.
    dice.Add({R(61, 3), R(2, 0), R(61, 7), R(2, 1), R(32, 0)});
    RollEffect(dice, sheet, list, rules);
    EXPECT_EQ(sheet.Effect, "Template 1.");
    EXPECT_EQ(rules.Shown.Count(), 0u) << "the pool begins again once all are shown";
    // Two draws are enough now. With the pool begun again, template 0 no longer counts as shown,
    // even though these are the very draws refused in the second roll.
    dice.Add({R(61, 3), R(2, 0), R(32, 0)});
    RollEffect(dice, sheet, list, rules);
    EXPECT_EQ(sheet.Effect, "Template 0.");
    EXPECT_EQ(dice.Left(), 0u) << dice.Remaining();
}

// After two Effect rolls on shown effects, one draw among the effects not
// yet shown at the odds between them: a built-in outcome weighs as much as
// the list's templates together, each template as much as 37 outcomes.
struct DirectCase {
    const char* name;
    std::vector<TDraw> direct; // the draw and what the effect then draws
    std::string effect;
};

void PrintTo(const DirectCase& c, std::ostream* os)
{
    *os << c.name;
}

class DirectDraws : public testing::TestWithParam<DirectCase> {};

TEST_P(DirectDraws, KeepTheOddsOfTheEffectsNotYetShown)
{
    const TEffectList list = Numbered(2);
    TRunRules rules(NoRepeats);
    // Shown: every built-in effect but outcome 0's and outcomes 18-19's, and
    // template 0.
    const std::size_t pool = EffectPool(NoRepeats, list);
    // Rows 1 up to BuiltInEffectCount - 1 are marked shown, except 17; row 0 and row 17 stay
    // unshown.
    for (std::int32_t row = 1; row < static_cast<std::int32_t>(BuiltInEffectCount); ++row)
        if (row != 17) // outcomes 18-19
            rules.Shown.Show(static_cast<std::uint32_t>(row), pool);
    rules.Shown.Show(BuiltInEffectCount, pool);
    TScriptedDice dice;
    // Both Effect rolls fall on template 0, which has been shown; the parameter's draws come next.
    for (int i = 0; i < 2; ++i)
        dice.Add({R(61, 30), R(2, 0)}); // template 0, shown
    dice.Add(GetParam().direct);
    SurgeSheet sheet;
    RollEffect(dice, sheet, list, rules);
    EXPECT_EQ(sheet.Effect, GetParam().effect);
    EXPECT_EQ(dice.Left(), 0u) << dice.Remaining();
}

// Missing: outcome 0 (weight 2), outcomes 18 and 19 (2 each), template 1 (37):
// a draw of 43.
const std::string Adnd = "A Random object from the AD&&D table falls on the targets head (or in the targets area). "
                         "if there are more than one target the object is duplicated.";

// The cases probe both ends of each share: the two of outcome 0, the pairs for outcomes 18 and 19,
// and the 37 of template 1.
INSTANTIATE_TEST_SUITE_P(
    NoRepeats, DirectDraws,
    testing::Values(
        DirectCase{"first_outcome", {R(43, 0)}, Adnd}, DirectCase{"its_last_share", {R(43, 1)}, Adnd},
        DirectCase{"outcome_18", {R(43, 2), R(6, 0)}, "Target affected by a Random level 3 spell. (rolled by caster)."},
        DirectCase{"outcome_19", {R(43, 5), R(6, 5)}, "Target affected by a Random level 8 spell. (rolled by caster)."},
        DirectCase{"the_template", {R(43, 6), R(32, 0)}, "Template 1."},
        DirectCase{"the_template_last", {R(43, 42), R(32, 0)}, "Template 1."}),
    [](const auto& info) { return std::string(info.param.name); });

// Under only my list, with 18 of the 20 templates shown, the direct draw after two shown rolls
// chooses between templates 4 and 13 alone. The expected text shows that it took the later one.
TEST(NoRepeats, DrawsAmongTheTemplatesAloneOnceTheBuiltInAreShown)
{
    const TEffectList list = Numbered(20);
    TRunRules rules({true, true, false});
    const std::size_t pool = EffectPool(rules.Rules, list);
    for (std::uint32_t t = 0; t < 20; ++t)
        if (t != 4 && t != 13)
            rules.Shown.Show(BuiltInEffectCount + t, pool);
    TScriptedDice dice;
    for (int i = 0; i < 2; ++i)
        dice.Add({R(61, 0), R(20, 0)});
    dice.Add({R(2, 1), R(32, 0)});
    SurgeSheet sheet;
    RollEffect(dice, sheet, list, rules);
    EXPECT_EQ(sheet.Effect, "Template 13.");
    EXPECT_EQ(dice.Left(), 0u) << dice.Remaining();
}

// The set of effects shown, asked at either end of its words.
TEST(ShownEffects, CountsAndFindsTheEffectsNotYetShown)
{
    TShownEffects shown;
    const std::size_t pool = 200;
    // 63, 64 and 65 sit on both sides of a multiple of 64, and 0 and 199 sit at the two ends of
    // the pool of 200.
    for (const std::uint32_t e : {0u, 63u, 64u, 65u, 130u, 199u})
        shown.Show(e, pool);
    EXPECT_EQ(shown.Count(), 6u);
    // The 200 effects less the 6 shown leave 194.
    EXPECT_EQ(shown.MissingIn(0, 200), 194u);
    // The range 60 to 69 holds the shown 63, 64 and 65, so 7 are missing.
    EXPECT_EQ(shown.MissingIn(60, 10), 7u);
    EXPECT_EQ(shown.NthMissing(60, 10, 0), 60u);
    // The missing effects from 60 on run 60, 61, 62, 66, so the one at index 3 is 66.
    EXPECT_EQ(shown.NthMissing(60, 10, 3), 66u);
    // Index 193 is the last of the 194 missing effects; 199 has been shown, so it is 198.
    EXPECT_EQ(shown.NthMissing(0, 200, 193), 198u);
    EXPECT_EQ(shown.MissingIn(300, 5), 5u) << "beyond the words in use";
    // Nothing from 300 on has been shown, so the missing effect at index 4 is 304.
    EXPECT_EQ(shown.NthMissing(300, 5, 4), 304u);
    shown.Show(63, pool);
    EXPECT_EQ(shown.Count(), 6u) << "shown twice counts once";
}

} // namespace
