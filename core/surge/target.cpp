/*
 * Builds the Target line: one Roll(47) picks a row of the Targets table through a roll-indexed
 * map, the row's builder appends its text (drawing further rolls for beings, radii or verbs), and
 * a closing period follows. A row's weight is the width of its run, so "Spell target" (15 to 22)
 * comes up 8 times in 47 and "Caster" 3 times.
 */
#include "surge.h"

#include "picks.h"
#include "rollcontext.h"
#include "table.h"
#include "words.h"

namespace {

// Each outcome appends its pieces in the order it draws them: the order of
// draws decides the whole run of the generator.

void Radius(TRollContext& dice, std::string& out)
{
    // Every radius in the Target line comes from this one call, with the bounds 10 and 250.
    dice.RollRounded(out, 10, 250);
}

void AlliesWithin(TRollContext& dice, std::string& out, const char* who)
{
    out += who;
    Radius(dice, out);
    out += " feet radius";
}

void AllInYards(TRollContext& dice, std::string& out)
{
    out += "All ";
    out += PickBeing(dice, true);
    out += " in a ";
    Radius(dice, out);
    out += " yard radius";
}

void OneInYards(TRollContext& dice, std::string& out)
{
    out += "A Random ";
    out += PickBeing(dice, false);
    out += " in a ";
    Radius(dice, out);
    out += " yard radius";
}

void AllSeen(TRollContext& dice, std::string& out, const char* by)
{
    out += "All ";
    out += PickBeing(dice, true);
    out += by;
}

void AllFarAway(TRollContext& dice, std::string& out)
{
    static constexpr const char* Reach[] = {" on this continent!", " on this plane!", " on all planes!",
                                            " on a single random plane.", " on a single random plane."};
    // The last two entries are the same, so a single random plane comes up 2 times in 5 and each
    // other reach 1 time in 5.
    const char* reach = Reach[dice.Roll(std::size(Reach))]; // drawn before the beings
    out += "All ";
    out += PickBeing(dice, true);
    out += reach;
}

// The being is drawn before the verb, and the verb always ends in "by", so a roll can read "Next
// Elf attacked by Caster".
void Encounter(TRollContext& dice, std::string& out, const char* closing)
{
    out += "Next ";
    out += PickBeing(dice, false);
    out += " ";
    out += PickEncounterVerb(dice);
    out += closing;
}

void OnRandomPlane(TRollContext& dice, std::string& out)
{
    out += "A ";
    out += PickBeing(dice, false);
    out += " on a Random plane";
}

// A run [First, Last] of Roll(47) values and the function that appends its text; the lambdas
// capture nothing, so they convert to plain function pointers and the table stays constexpr.
struct TTargetRow {
    std::int32_t First, Last;
    void (*Build)(TRollContext& dice, std::string& out);
};

constexpr TTargetRow Targets[] = {
    {0, 2, [](TRollContext&, std::string& out) { out += "Caster"; }},
    {3, 4,
     [](TRollContext& dice, std::string& out) { AlliesWithin(dice, out, "Spell caster and casters allies within "); }},
    {5, 9, [](TRollContext&, std::string& out) { out += "Random Partmember"; }},
    {10, 14, [](TRollContext&, std::string& out) { out += "Random Enemy (Preferably near the caster)"; }},
    {15, 22, [](TRollContext&, std::string& out) { out += "Spell target"; }},
    {23, 25,
     [](TRollContext& dice, std::string& out) { AlliesWithin(dice, out, "Spell target and targets allies within "); }},
    {26, 28, AllInYards},
    {29, 31, OneInYards},
    {32, 33, [](TRollContext& dice, std::string& out) { AllSeen(dice, out, " in visible range of the caster"); }},
    {34, 35, [](TRollContext& dice, std::string& out) { AllSeen(dice, out, " in visible range of the spell target"); }},
    {36, 36, AllFarAway},
    {37, 42, [](TRollContext& dice, std::string& out) { Encounter(dice, out, " Caster"); }},
    {43, 43, [](TRollContext& dice, std::string& out) { Encounter(dice, out, " spell target"); }},
    {44, 44, OnRandomPlane},
    {45, 45, [](TRollContext& dice, std::string& out) { Encounter(dice, out, " any partymember"); }},
    {46, 46, [](TRollContext& dice, std::string& out) { Encounter(dice, out, " a Random partymember "); }},
};
constexpr std::int32_t TargetOutcomes = 47;
// Fails the build unless the rows run from 0 to 46 with no gap or overlap, which TargetIndex needs
// to fill every slot.
static_assert(table::Covers(Targets, TargetOutcomes));
constexpr table::TIndex<std::size(Targets), TargetOutcomes> TargetIndex(Targets);

} // namespace

void RollTarget(TRollContext& dice, SurgeSheet& sheet)
{
    // Built aside and swapped in, so the line changes only once it is done
    // (a roar sounds before that) and its memory serves the next roll.
    std::string& text = dice.Scratch.Target;
    text.clear();
    // Of maps each roll straight to a row index; roll 20, for instance, reaches the "Spell target"
    // row and the line reads "Spell target.".
    Targets[TargetIndex.Of[dice.Roll(TargetOutcomes)]].Build(dice, text);
    text += '.';
    sheet.Target.swap(text);
}
