/*
 * Builds the Target line from one Roll(47): each outcome falls in one row's run of values, and
 * that row's builder appends its text, some of them drawing beings, radii, reaches or encounter
 * verbs on the way. RollTarget then closes the text with a period and swaps it into the sheet.
 */
#include "surge.h"

#include "beings.h"
#include "dice.h"
#include "table.h"
#include "words.h"

namespace {

// Each outcome appends its pieces in the order it draws them: the order of
// draws decides the whole run of the generator.

void Radius(std::string& out) { AppendRounded(out, 10, 250); }

void AlliesWithin(std::string& out, const char* who)
{
    out += who;
    Radius(out);
    out += " feet radius";
}

void AllInYards(std::string& out)
{
    out += "All ";
    out += PickBeing(true);
    out += " in a ";
    Radius(out);
    out += " yard radius";
}

void OneInYards(std::string& out)
{
    out += "A Random ";
    out += PickBeing(false);
    out += " in a ";
    Radius(out);
    out += " yard radius";
}

void AllSeen(std::string& out, const char* by)
{
    out += "All ";
    out += PickBeing(true);
    out += by;
}

void AllFarAway(std::string& out)
{
    // Five entries, the last two alike: a single random plane comes up on two of the five
    // outcomes, each other reach on one.
    static constexpr const char* Reach[] = {" on this continent!", " on this plane!", " on all planes!",
                                            " on a single random plane.", " on a single random plane."};
    const char* reach = Reach[Roll(std::size(Reach))]; // drawn before the beings
    out += "All ";
    out += PickBeing(true);
    out += reach;
}

// The being is drawn before the verb; since the verb ends in "by", the closing names who is met,
// as in "Next rat talked to by Caster."
void Encounter(std::string& out, const char* closing)
{
    out += "Next ";
    out += PickBeing(false);
    out += " ";
    out += PickEncounterVerb();
    out += closing;
}

void OnRandomPlane(std::string& out)
{
    out += "A ";
    out += PickBeing(false);
    out += " on a Random plane";
}

struct TTargetRow {
    std::int32_t First, Last;
    void (*Build)(std::string& out);
};

constexpr TTargetRow Targets[] = {
    {0, 2, [](std::string& out) { out += "Caster"; }},
    {3, 4, [](std::string& out) { AlliesWithin(out, "Spell caster and casters allies within "); }},
    {5, 9, [](std::string& out) { out += "Random Partmember"; }},
    {10, 14, [](std::string& out) { out += "Random Enemy (Preferably near the caster)"; }},
    {15, 22, [](std::string& out) { out += "Spell target"; }},
    {23, 25, [](std::string& out) { AlliesWithin(out, "Spell target and targets allies within "); }},
    {26, 28, AllInYards},
    {29, 31, OneInYards},
    {32, 33, [](std::string& out) { AllSeen(out, " in visible range of the caster"); }},
    {34, 35, [](std::string& out) { AllSeen(out, " in visible range of the spell target"); }},
    {36, 36, AllFarAway},
    {37, 42, [](std::string& out) { Encounter(out, " Caster"); }},
    {43, 43, [](std::string& out) { Encounter(out, " spell target"); }},
    {44, 44, OnRandomPlane},
    {45, 45, [](std::string& out) { Encounter(out, " any partymember"); }},
    {46, 46, [](std::string& out) { Encounter(out, " a Random partymember "); }},
};
constexpr std::int32_t TargetOutcomes = 47;
static_assert(table::Covers(Targets, TargetOutcomes));
// Maps each of the 47 outcomes to its row: a roll of 30 lies in the run 29 to 31, so Of[30] is row
// 7, OneInYards.
constexpr table::TIndex<std::size(Targets), TargetOutcomes> TargetIndex(Targets);

} // namespace

void RollTarget(SurgeSheet& sheet)
{
    // Built aside and swapped in, so the line changes only once it is done
    // (a roar sounds before that) and its memory serves the next roll.
    static std::string text;
    text.clear();
    Targets[TargetIndex.Of[Roll(TargetOutcomes)]].Build(text);
    // No builder writes the period, so outcome 0 gives "Caster.".
    text += '.';
    sheet.Target.swap(text);
}
