/*
 * Resolves a Dweomer check: one draw of 100 picks a row of the outcome table, whose function fills
 * the sheet and whose outcome is returned. Rows 0, 4 to 9, 14 to 49 and 76 to 90, 58 of the 100,
 * run a full surge under the run's rules. The other rows write set spell lines, and some of them
 * also draw a new target or a spell level.
 */
#include "surge.h"

#include "rollcontext.h"
#include "table.h"

namespace {

void Fixed(SurgeSheet& sheet, const char* target, const char* duration, const char* special, const char* effect)
{
    sheet.Target = target;
    sheet.Duration = duration;
    sheet.Special = special;
    sheet.Effect = effect;
}

void Halved(TRollContext&, SurgeSheet& sheet, const TEffectList&, TRunRules&)
{
    Fixed(sheet, "See effect", "See effect", "See effect", "Spell functions, but its functionality is halved.");
}

void Illusion(TRollContext&, SurgeSheet& sheet, const TEffectList&, TRunRules&)
{
    Fixed(sheet, "Normal", "Normal", "None", "Spell seems to function, but is really an illusion.");
}

// The Special line keeps whatever an earlier surge or check left there.
void Partly(TRollContext& dice, SurgeSheet& sheet, const TEffectList&, TRunRules&)
{
    sheet.Target = "Normal";
    sheet.Duration = "Normal";
    // The level is the draw plus 3, so a draw of 0 gives level 3 and a draw of 5 gives level 8.
    sheet.Effect = "Spell functions partly, merge with random level " + std::to_string(dice.Roll(6) + 3) + " spell.";
}

void Functions(TRollContext&, SurgeSheet& sheet, const TEffectList&, TRunRules&)
{
    Fixed(sheet, "Normal", "Normal", "None", "Spell functions.");
}

void OtherTarget(TRollContext& dice, SurgeSheet& sheet, const TEffectList&, TRunRules&)
{
    // RollTarget replaces the Target line with a newly drawn target; the other three lines are
    // then written over whatever the sheet held.
    RollTarget(dice, sheet);
    sheet.Duration = "Normal";
    sheet.Special = "None";
    sheet.Effect = "Spell functions, but on the above target";
}

void OtherTargetDoubled(TRollContext& dice, SurgeSheet& sheet, const TEffectList&, TRunRules&)
{
    RollTarget(dice, sheet);
    sheet.Duration = "See effect";
    sheet.Special = "See effect";
    sheet.Effect = "Spell functions, on above target, variables double. (Damage, range, etc)";
}

void Doubled(TRollContext&, SurgeSheet& sheet, const TEffectList&, TRunRules&)
{
    Fixed(sheet, "See effect", "See effect", "See effect", "Spell functions, variables double. (Damage, range, etc)");
}

struct TDweomerRow {
    std::int32_t First, Last;
    TDweomerOutcome Outcome;
    void (*Apply)(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list, TRunRules& rules);
};

// A surge, under the run's rules.
void Surge(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list, TRunRules& rules)
{
    RollSurge(dice, sheet, list, rules);
}

using O = TDweomerOutcome;
// clang-format off
constexpr TDweomerRow Outcomes[] = {
    {0, 0, O::Surge, Surge},
    {1, 3, O::Halved, Halved},
    {4, 9, O::Surge, Surge},
    {10, 13, O::Illusion, Illusion},
    {14, 49, O::Surge, Surge},
    {50, 55, O::Partly, Partly},
    {56, 65, O::Normal, Functions},
    {66, 75, O::AboveTarget, OtherTarget},
    {76, 90, O::Surge, Surge},
    {91, 95, O::AboveTargetDoubled, OtherTargetDoubled},
    {96, 99, O::Doubled, Doubled},
};
// clang-format on
static_assert(table::Covers(Outcomes, 100));

} // namespace

TDweomerOutcome DweomerCheck(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list)
{
    // A default rule set, dropped on return, so any surge the check leads to runs as one without
    // rules and keeps nothing for a later command.
    TRunRules none;
    return DweomerCheck(dice, sheet, list, none);
}

TDweomerOutcome DweomerCheck(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list, TRunRules& rules)
{
    // The click comes before the draw, and the outcome is drawn with PlatformRandom, not with the
    // Roll that Partly uses for its level.
    dice.PlayClick();
    const TDweomerRow& row = table::Lookup(Outcomes, dice.PlatformRandom(100));
    row.Apply(dice, sheet, list, rules);
    return row.Outcome;
}
