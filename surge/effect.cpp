/*
 * Builds the Effect line of a surge sheet. RollEffect draws an outcome. Below 24, a built-in row's
 * builder appends text to a reused string. From 24 to 60, when the list has templates,
 * ExpandTemplate writes the text from the list. Builders draw their words through PickBeing,
 * PickObject and similar helpers, and make two-way choices with Either or Roll(2). Plague is the
 * only builder that also writes another line of the sheet (Target).
 */
#include "surge.h"

#include "beings.h"
#include "dice.h"
#include "effectlist.h"
#include "table.h"
#include "words.h"

namespace {

// Each effect appends its pieces in the order it draws them; where a
// sentence names its words in another order, the draw is taken first.

const char* Either(const char* first, const char* second) { return Roll(2) == 0 ? first : second; }

void AdndObject(SurgeSheet&, std::string& out)
{
    out += "A Random object from the AD&&D table falls on the targets head (or in the targets area). if there are "
           "more than one target the object is duplicated.";
}

void TeleportedNear(SurgeSheet&, std::string& out)
{
    out += "The nearest ";
    AppendBeingOrPlace(out, false);
    out += " is teleported near the target.";
}

void Voices(SurgeSheet&, std::string& out)
{
    if (Roll(2) == 0) {
        out += "Target hears the voice of the nearest ";
        out += PickBeing(false);
        out += " call for help.";
    } else {
        out += "Target hears the battlecries of many ";
        out += PickBeing(true);
        out += ".";
    }
}

void EnemyOrFriend(SurgeSheet&, std::string& out)
{
    // The ending is drawn before the being, so the same rolls give the same sentence however the
    // text is assembled.
    const char* regard = Either(" as his/her sworn enemy.", " as his/her best friend.");
    out += "Target regards the nearest ";
    out += PickBeing(false);
    out += regard;
}

void Attackers(SurgeSheet&, std::string& out)
{
    // The four d4 entries come from four separate PickBeing calls; nothing here keeps them from
    // naming the same being.
    out += "Each individual target is attacked by 1d6+2: (1d4, 1=";
    out += PickBeing(true);
    out += ",2=";
    out += PickBeing(true);
    out += ", 3=";
    out += PickBeing(true);
    out += ", 4=";
    out += PickBeing(true);
    out += ").";
}

void Pet(SurgeSheet&, std::string& out)
{
    out += "Target gets a pet/guardian ";
    out += PickBeing(false);
    out += ". (Max duration, 1 year)";
}

void TurnsColour(SurgeSheet&, std::string& out)
{
    out += "Target turns ";
    AppendColour(out);
    out += ".";
}

// A shared tail for WornObjects and SpellsOrAttacks, each of which puts a PickMagnitude word in
// front of it.
constexpr const char* AsUseful = " as useful/strong/powerful. (max duration is one week on players).";

void WornObjects(SurgeSheet&, std::string& out)
{
    out += "All ";
    out += PickObject(true);
    out += " worn by target(s) are ";
    out += PickMagnitude();
    out += AsUseful;
}

void SpellsOrAttacks(SurgeSheet&, std::string& out)
{
    // The subject is chosen before the magnitude is drawn.
    out += Either("All spells cast by target(s) are ", "All attacks done by target(s) are ");
    out += PickMagnitude();
    out += AsUseful;
}

void PlaceOrTeleport(SurgeSheet&, std::string& out)
{
    out += "Nearest ";
    // The branch decides both the word drawn (a place or a being) and the sentence's ending.
    if (Roll(2) == 0) {
        AppendPlace(out, false);
        out += " will be behind the next corner the target turns.";
    } else {
        out += PickBeing(false);
        out += " is teleported just above the target.";
    }
}

void FallingObject(SurgeSheet&, std::string& out)
{
    // Drawn once and used for both the article and the ending, so "A … from another plane" and
    // "Nearest … falls" never mix.
    const bool otherPlane = Roll(2) == 0;
    out += otherPlane ? "A " : "Nearest ";
    out += PickObject(false);
    out += otherPlane ? " from another plane falls on the target." : " falls on the target.";
}

void Plague(SurgeSheet& sheet, std::string& out)
{
    sheet.Target = "The local area"; // written before the beings are drawn
    out += PickBeing(true);
    out += " form a plague/cause problems in the local area.";
}

void Apparition(SurgeSheet&, std::string& out)
{
    out += "A ";
    out += PickBeing(false);
    out += " appears somewhere inside the duration, ";
    out += PickGesture();
    out += " the target, and dissapears.";
}

// Used by rows 14 and 15 with a fixed ending each. EnemyOrFriend, in rows 3–4, draws its ending
// instead.
void Regards(std::string& out, const char* how)
{
    out += "Nearest ";
    out += PickBeing(false);
    out += how;
}

void BodyPartsTurn(SurgeSheet&, std::string& out)
{
    out += "Targets ";
    out += PickBodyPart();
    out += " turn into ";
    out += PickObject(true);
    out += ".";
}

void SwitchesPlace(SurgeSheet&, std::string& out)
{
    AppendBeingOrPlace(out, false);
    out += " switches place with the target.";
}

void RandomSpell(SurgeSheet&, std::string& out)
{
    out += "Target affected by a Random level ";
    // Roll(6) is treated as 0 to 5 here, as in the tables, so a single digit from '3' to '8' is
    // appended.
    out += static_cast<char>('3' + Roll(6));
    out += " spell. (rolled by caster).";
}

void SplitOrSlain(SurgeSheet&, std::string& out)
{
    out += Either("Target splits in two identical targets when hit by ", "Target is instantly slain when hit by ");
    out += PickObject(true);
    out += ".";
}

void SentientObject(SurgeSheet&, std::string& out)
{
    out += "Target turns into a sentient ";
    out += PickObject(false);
    out += ". (can speak, but not act)";
}

void CannotHarm(SurgeSheet&, std::string& out)
{
    out += Either("Target cannot cast spells at ", "Target cannot attack any ");
    out += PickBeing(true);
    out += " anymore.";
}

void Portal(SurgeSheet&, std::string& out)
{
    out += "A portal near the caster is opened that leads to one of the targets (and from that target to the "
           "caster, ofcourse). If the target IS the caster a minor globe of anihilation will be formed.";
}

struct TEffectRow {
    std::int32_t First, Last;
    void (*Build)(SurgeSheet& sheet, std::string& out);
};

// Rows 3–4 and 18–19 take two outcomes each, so 22 rows cover the 24 built-in outcomes.
constexpr TEffectRow BuiltInEffects[] = {
    {0, 0, AdndObject},
    {1, 1, TeleportedNear},
    {2, 2, Voices},
    {3, 4, EnemyOrFriend},
    {5, 5, Attackers},
    {6, 6, Pet},
    {7, 7, TurnsColour},
    {8, 8, WornObjects},
    {9, 9, SpellsOrAttacks},
    {10, 10, PlaceOrTeleport},
    {11, 11, FallingObject},
    {12, 12, Plague},
    {13, 13, Apparition},
    {14, 14, [](SurgeSheet&, std::string& out) { Regards(out, " regards the target as his/her sworn enemy."); }},
    {15, 15, [](SurgeSheet&, std::string& out) { Regards(out, " regards the target as his/her best friend."); }},
    {16, 16, BodyPartsTurn},
    {17, 17, SwitchesPlace},
    {18, 19, RandomSpell},
    {20, 20, SplitOrSlain},
    {21, 21, SentientObject},
    {22, 22, CannotHarm},
    {23, 23, Portal},
};
constexpr std::int32_t BuiltInOutcomes = 24;
constexpr std::int32_t EffectOutcomes = 61; // 24 to 60 take a template from the list
static_assert(table::Covers(BuiltInEffects, BuiltInOutcomes));

} // namespace

// With an empty list the draw stays below BuiltInOutcomes, so ExpandTemplate is reached only when
// the list has templates. For example, r = 12 gives Plague, and r = 30 expands a template.
void RollEffect(SurgeSheet& sheet, const TSurgeList& list)
{
    // Reused across calls. The swap at the end hands the old Effect's storage back to text, which
    // clear then empties on the next call.
    static std::string text;
    text.clear();
    // Without templates every surge draws one of the built-in effects.
    const std::int32_t r = Roll(list.empty() ? BuiltInOutcomes : EffectOutcomes);
    if (r < BuiltInOutcomes)
        table::Lookup(BuiltInEffects, r).Build(sheet, text);
    else
        ExpandTemplate(sheet, list, text);
    // Swapping instead of copying moves the new text into the sheet without allocating.
    sheet.Effect.swap(text);
}
