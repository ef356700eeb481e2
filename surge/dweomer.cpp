/*
 * Resolves a dweomer check: after the click sound it draws PlatformRandom(100) and applies the
 * matching row's handler to the sheet. Handlers either write all four lines with fixed text, draw
 * a new Target with RollTarget, or hand the whole sheet to RollSurge. Rows 0, 4–9, 14–49 and 76–90
 * go to RollSurge, 58 of the 100 outcomes.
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

// Every handler takes the same three parameters, RollSurge included, so all of them fit the row's
// function pointer; the parameters a handler ignores are left unnamed.
void Halved(TRollContext&, SurgeSheet& sheet, const TEffectList&)
{
    Fixed(sheet, "See effect", "See effect", "See effect", "Spell functions, but its functionality is halved.");
}

void Illusion(TRollContext&, SurgeSheet& sheet, const TEffectList&)
{
    Fixed(sheet, "Normal", "Normal", "None", "Spell seems to function, but is really an illusion.");
}

// The Special line keeps whatever an earlier surge or check left there.
void Partly(TRollContext& dice, SurgeSheet& sheet, const TEffectList&)
{
    sheet.Target = "Normal";
    sheet.Duration = "Normal";
    sheet.Effect = "Spell functions partly, merge with random level " + std::to_string(dice.Roll(6) + 3) + " spell.";
}

void Functions(TRollContext&, SurgeSheet& sheet, const TEffectList&)
{
    Fixed(sheet, "Normal", "Normal", "None", "Spell functions.");
}

// RollTarget fills the Target line; unlike Partly, the Special line is then reset to "None".
void OtherTarget(TRollContext& dice, SurgeSheet& sheet, const TEffectList&)
{
    RollTarget(dice, sheet);
    sheet.Duration = "Normal";
    sheet.Special = "None";
    sheet.Effect = "Spell functions, but on the above target";
}

void OtherTargetDoubled(TRollContext& dice, SurgeSheet& sheet, const TEffectList&)
{
    RollTarget(dice, sheet);
    sheet.Duration = "See effect";
    sheet.Special = "See effect";
    sheet.Effect = "Spell functions, on above target, variables double. (Damage, range, etc)";
}

void Doubled(TRollContext&, SurgeSheet& sheet, const TEffectList&)
{
    Fixed(sheet, "See effect", "See effect", "See effect", "Spell functions, variables double. (Damage, range, etc)");
}

struct TDweomerRow {
    std::int32_t First, Last;
    void (*Apply)(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list);
};

// The rows must cover 0 to 99 with no gaps, which the static_assert below checks against 100.
constexpr TDweomerRow Outcomes[] = {
    {0, 0, RollSurge}, {1, 3, Halved},      {4, 9, RollSurge},     {10, 13, Illusion},  {14, 49, RollSurge},
    {50, 55, Partly},  {56, 65, Functions}, {66, 75, OtherTarget}, {76, 90, RollSurge}, {91, 95, OtherTargetDoubled},
    {96, 99, Doubled},
};
static_assert(table::Covers(Outcomes, 100));

} // namespace

void DweomerCheck(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list)
{
    dice.PlayClick();
    // The click is played before the draw, so it sounds even when the row defers to RollSurge.
    table::Lookup(Outcomes, dice.PlatformRandom(100)).Apply(dice, sheet, list);
}
