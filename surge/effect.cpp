#include "surge.h"

#include "beings.h"
#include "dice.h"
#include "effectlist.h"
#include "table.h"
#include "words.h"

namespace {

// Each builder draws its words into locals in the order the effect lists
// them; the joins themselves add nothing between the pieces.

std::string Either(const char* first, const char* second) { return Roll(2) == 0 ? first : second; }

std::string AdndObject(SurgeSheet&)
{
    return "A Random object from the AD&&D table falls on the targets head (or in the targets area). if there are "
           "more than one target the object is duplicated.";
}

std::string TeleportedNear(SurgeSheet&)
{
    return "The nearest " + PickBeingOrPlace(false) + " is teleported near the target" + ".";
}

std::string Voices(SurgeSheet&)
{
    if (Roll(2) == 0)
        return "Target hears the voice of the nearest " + PickBeing(false) + " call for help.";
    return "Target hears the battlecries of many " + PickBeing(true) + ".";
}

std::string EnemyOrFriend(SurgeSheet&)
{
    const bool enemy = Roll(2) == 0;
    return "Target regards the nearest " + PickBeing(false) +
           (enemy ? " as his/her sworn enemy." : " as his/her best friend.");
}

std::string Attackers(SurgeSheet&)
{
    const std::string first = PickBeing(true);
    const std::string second = PickBeing(true);
    const std::string third = PickBeing(true);
    const std::string fourth = PickBeing(true);
    return "Each individual target is attacked by 1d6+2: (1d4, 1=" + first + ",2=" + second + ", 3=" + third +
           ", 4=" + fourth + ").";
}

std::string Pet(SurgeSheet&) { return "Target gets a pet/guardian " + PickBeing(false) + ". (Max duration, 1 year)"; }

std::string TurnsColour(SurgeSheet&) { return "Target turns " + PickColour() + "."; }

std::string WornObjects(SurgeSheet&)
{
    const std::string objects = PickObject(true);
    const std::string magnitude = PickMagnitude();
    return "All " + objects + " worn by target(s) are " + magnitude +
           " as useful/strong/powerful. (max duration is one week on players)" + ".";
}

std::string SpellsOrAttacks(SurgeSheet&)
{
    const std::string subject = Either("All spells cast by target(s) are ", "All attacks done by target(s) are ");
    return subject + PickMagnitude() + " as useful/strong/powerful. (max duration is one week on players)" + ".";
}

std::string PlaceOrTeleport(SurgeSheet&)
{
    if (Roll(2) == 0)
        return "Nearest " + PickPlace(false) + " will be behind the next corner the target turns.";
    return "Nearest " + PickBeing(false) + " is teleported just above the target.";
}

std::string FallingObject(SurgeSheet&)
{
    if (Roll(2) == 0)
        return "A " + PickObject(false) + " from another plane falls on the target.";
    return "Nearest " + PickObject(false) + " falls on the target.";
}

std::string Plague(SurgeSheet& sheet)
{
    sheet.Target = "The local area";
    return PickBeing(true) + " form a plague/cause problems in the local area" + ".";
}

std::string Apparition(SurgeSheet&)
{
    const std::string being = PickBeing(false);
    const std::string gesture = PickGesture();
    return "A " + being + " appears somewhere inside the duration, " + gesture + " the target, and dissapears.";
}

std::string SwornEnemy(SurgeSheet&) { return "Nearest " + PickBeing(false) + " regards the target as his/her sworn enemy."; }
std::string BestFriend(SurgeSheet&) { return "Nearest " + PickBeing(false) + " regards the target as his/her best friend."; }

std::string BodyPartsTurn(SurgeSheet&)
{
    const std::string part = PickBodyPart();
    const std::string objects = PickObject(true);
    return "Targets " + part + " turn into " + objects + ".";
}

std::string SwitchesPlace(SurgeSheet&) { return PickBeingOrPlace(false) + " switches place with the target."; }

std::string RandomSpell(SurgeSheet&)
{
    return "Target affected by a Random level " + std::to_string(Roll(6) + 3) + " spell. (rolled by caster)" + ".";
}

std::string SplitOrSlain(SurgeSheet&)
{
    const std::string first = Either("Target splits in two identical targets when hit by ",
                                     "Target is instantly slain when hit by ");
    return first + PickObject(true) + ".";
}

std::string SentientObject(SurgeSheet&)
{
    return "Target turns into a sentient " + PickObject(false) + ". (can speak, but not act)";
}

std::string CannotHarm(SurgeSheet&)
{
    if (Roll(2) == 0)
        return "Target cannot cast spells at " + PickBeing(true) + " anymore.";
    return "Target cannot attack any " + PickBeing(true) + " anymore.";
}

std::string Portal(SurgeSheet&)
{
    return "A portal near the caster is opened that leads to one of the targets (and from that target to the "
           "caster, ofcourse). If the target IS the caster a minor globe of anihilation will be formed.";
}

struct TEffectRow {
    std::int32_t First, Last;
    std::string (*Build)(SurgeSheet&);
};

constexpr TEffectRow BuiltInEffects[] = {
    {0, 0, AdndObject},       {1, 1, TeleportedNear},   {2, 2, Voices},          {3, 4, EnemyOrFriend},
    {5, 5, Attackers},        {6, 6, Pet},              {7, 7, TurnsColour},     {8, 8, WornObjects},
    {9, 9, SpellsOrAttacks},  {10, 10, PlaceOrTeleport}, {11, 11, FallingObject}, {12, 12, Plague},
    {13, 13, Apparition},     {14, 14, SwornEnemy},     {15, 15, BestFriend},    {16, 16, BodyPartsTurn},
    {17, 17, SwitchesPlace},  {18, 19, RandomSpell},    {20, 20, SplitOrSlain},  {21, 21, SentientObject},
    {22, 22, CannotHarm},     {23, 23, Portal},
};
constexpr std::int32_t BuiltInOutcomes = 24;
constexpr std::int32_t EffectOutcomes = 61; // 24 to 60 take a template from the list
static_assert(table::Covers(BuiltInEffects, BuiltInOutcomes));

} // namespace

void RollEffect(SurgeSheet& sheet, const TSurgeList& list)
{
    // Without templates every surge draws one of the built-in effects.
    const std::int32_t r = Roll(list.empty() ? BuiltInOutcomes : EffectOutcomes);
    if (r < BuiltInOutcomes)
        sheet.Effect = table::Lookup(BuiltInEffects, r).Build(sheet);
    else
        sheet.Effect = RollTemplateEffect(sheet, list);
}
