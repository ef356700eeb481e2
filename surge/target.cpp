#include "surge.h"

#include "beings.h"
#include "dice.h"
#include "table.h"
#include "words.h"

namespace {

std::string Radius() { return RollRounded(10, 250); }

// Pieces are drawn into locals first, in the order the outcome lists them:
// the order of draws decides the whole run of the generator.

std::string CasterAllies()
{
    return "Spell caster and casters allies within " + Radius() + " feet radius";
}

std::string TargetAllies()
{
    return "Spell target and targets allies within " + Radius() + " feet radius";
}

std::string AllInYards()
{
    const std::string beings = PickBeing(true);
    const std::string radius = Radius();
    return "All " + beings + " in a " + radius + " yard radius";
}

std::string OneInYards()
{
    const std::string being = PickBeing(false);
    const std::string radius = Radius();
    return "A Random " + being + " in a " + radius + " yard radius";
}

std::string AllSeenByCaster() { return "All " + PickBeing(true) + " in visible range of the caster"; }
std::string AllSeenByTarget() { return "All " + PickBeing(true) + " in visible range of the spell target"; }

std::string AllFarAway()
{
    static constexpr const char* Reach[] = {" on this continent!", " on this plane!", " on all planes!",
                                            " on a single random plane.", " on a single random plane."};
    const char* reach = Reach[Roll(std::size(Reach))];
    return "All " + PickBeing(true) + reach;
}

std::string Encounter(const char* closing)
{
    const std::string being = PickBeing(false);
    const std::string verb = PickEncounterVerb();
    return "Next " + being + " " + verb + closing;
}

std::string OnRandomPlane() { return "A " + PickBeing(false) + " on a Random plane"; }

struct TTargetRow {
    std::int32_t First, Last;
    std::string (*Build)();
};

constexpr TTargetRow Targets[] = {
    {0, 2, [] { return std::string("Caster"); }},
    {3, 4, CasterAllies},
    {5, 9, [] { return std::string("Random Partmember"); }},
    {10, 14, [] { return std::string("Random Enemy (Preferably near the caster)"); }},
    {15, 22, [] { return std::string("Spell target"); }},
    {23, 25, TargetAllies},
    {26, 28, AllInYards},
    {29, 31, OneInYards},
    {32, 33, AllSeenByCaster},
    {34, 35, AllSeenByTarget},
    {36, 36, AllFarAway},
    {37, 42, [] { return Encounter(" Caster"); }},
    {43, 43, [] { return Encounter(" spell target"); }},
    {44, 44, OnRandomPlane},
    {45, 45, [] { return Encounter(" any partymember"); }},
    {46, 46, [] { return Encounter(" a Random partymember "); }},
};
constexpr std::int32_t TargetOutcomes = 47;
static_assert(table::Covers(Targets, TargetOutcomes));

} // namespace

void RollTarget(SurgeSheet& sheet)
{
    const std::string text = table::Lookup(Targets, Roll(TargetOutcomes)).Build();
    sheet.Target = text + ".";
}
