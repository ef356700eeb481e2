// RollSpecial: the twists a surge may carry, written into its Special line.
#include "surge.h"

#include "rollcontext.h"
#include "table.h"

#include <iterator>

namespace {

// A run [First, Last] of Roll(44) values and its item text.
struct TItemRow {
    std::int32_t First, Last;
    const char* Text;
};

constexpr TItemRow RareItems[] = {
    {0, 10, "Dead: DM defined area turns into dead magic zone."},
    {11, 20, "Wild: DM defined Area turns into wild magic zone."},
    {21, 30, "Modify: Caster can choose to change one surge parameter."},
    {31, 40, "Burn: Surge is burned into casters mind, and could make a normal spell of it later."},
    {41, 41, "Rare: Permanency: Caster can choose to make the surge permanent."},
    {42, 42,
     "Rare: Energy Tsunami: Above ground, a huge blanket of energy of many miles wide hurdles in direction "
     "of the caster, ten minutes distance, destroying everything in its path."},
    {43, 43, "Rare: Spatial Rift: Space is torn, ripping a permanent hole to another plane."},
};
// Dead takes 11 of the 44 values and Wild, Modify and Burn take 10 each; each Rare item takes one,
// a chance of 1 in 44 once the item check passes.
constexpr std::int32_t RareOutcomes = 44;
static_assert(table::Covers(RareItems, RareOutcomes));

constexpr const char* Twists[] = {
    "Mold: caster can choose to reroll surge (but is not necisarily aware what this surge does).",
    "Weaken: caster can halve the surges power.",
    "Strengthen: caster can add a thendril, tripling the surges power.",
    "Control: caster can stop or abort surge at any time.",
    "Delay: surge is delayed to next round.",
    "Resist: Target can save vs. will to cancel surge.",
    "Alternate Reality: Everyone regards the effects as if it has always been there.",
};
static_assert(std::size(Twists) == 7);

void AppendLine(std::string& items, const char* text)
{
    items += text;
    // Every item, the last one too, ends in CR LF.
    items += "\r\n";
}

} // namespace

void RollSpecial(TRollContext& dice, SurgeSheet& sheet)
{
    std::string& items = dice.Scratch.Special;
    items.clear();
    // The four checks draw Roll(100) in this order on every call; only the rare item adds a draw,
    // Roll(44), between the second and the third check.
    if (dice.Roll(100) < 15)
        AppendLine(items, "cascade: roll additional surge.");
    if (dice.Roll(100) < 8)
        AppendLine(items, table::Lookup(RareItems, dice.Roll(RareOutcomes)).Text);
    if (dice.Roll(100) < 50)
        AppendLine(items, "Insight: caster knows surge effects (if not obvious).");
    // The twist is chosen by the general generator alone, not by Roll.
    if (dice.Roll(100) < 20)
        AppendLine(items, Twists[dice.PlatformRandom(std::size(Twists))]);
    // Reached when all four checks fail, with a chance of 0.85 x 0.92 x 0.5 x 0.8, about 31%.
    if (items.empty())
        items = "None";
    // The swap leaves the old Special text in the scratch string, where the next roll clears it.
    sheet.Special.swap(items);
}
