/*
 * Writes a surge sheet's Effect line. An Effect roll of 61 outcomes (24 when the list is empty)
 * sends 0 to 23 to a table of built-in sentence builders and 24 to 60 to a template from the
 * effect list. Under only my list or no repeats, the second RollEffect draws the same way, redraws
 * effects already in rules.Shown, and after repeated hits draws directly among the missing ones at
 * the Effect roll's own odds. Each builder appends to the context's scratch string, which is then
 * swapped into the sheet.
 */
#include "surge.h"

#include "expansion.h"
#include "picks.h"
#include "rollcontext.h"
#include "rules.h"
#include "table.h"
#include "words.h"

#include <limits>
#include <optional>
#include <stdexcept>

namespace {

// Each effect appends its pieces in the order it draws them; where a
// sentence names its words in another order, the draw is taken first.

const char* Either(TRollContext& dice, const char* first, const char* second)
{
    return dice.Roll(2) == 0 ? first : second;
}

void AdndObject(TRollContext&, SurgeSheet&, std::string& out)
{
    out += "A Random object from the AD&&D table falls on the targets head (or in the targets area). if there are "
           "more than one target the object is duplicated.";
}

void TeleportedNear(TRollContext& dice, SurgeSheet&, std::string& out)
{
    out += "The nearest ";
    PickBeingOrPlace(dice, out, false);
    out += " is teleported near the target.";
}

void Voices(TRollContext& dice, SurgeSheet&, std::string& out)
{
    if (dice.Roll(2) == 0) {
        out += "Target hears the voice of the nearest ";
        out += PickBeing(dice, false);
        out += " call for help.";
    } else {
        out += "Target hears the battlecries of many ";
        out += PickBeing(dice, true);
        out += ".";
    }
}

void EnemyOrFriend(TRollContext& dice, SurgeSheet&, std::string& out)
{
    // Moving this draw after the being's would change which being and regard a seed yields, and so
    // every sheet replayed from that seed afterwards.
    const char* regard = Either(dice, " as his/her sworn enemy.", " as his/her best friend.");
    out += "Target regards the nearest ";
    out += PickBeing(dice, false);
    out += regard;
}

void Attackers(TRollContext& dice, SurgeSheet&, std::string& out)
{
    // The four beings are drawn in the order they are written, one for each face of the 1d4.
    out += "Each individual target is attacked by 1d6+2: (1d4, 1=";
    out += PickBeing(dice, true);
    out += ",2=";
    out += PickBeing(dice, true);
    out += ", 3=";
    out += PickBeing(dice, true);
    out += ", 4=";
    out += PickBeing(dice, true);
    out += ").";
}

void Pet(TRollContext& dice, SurgeSheet&, std::string& out)
{
    out += "Target gets a pet/guardian ";
    out += PickBeing(dice, false);
    out += ". (Max duration, 1 year)";
}

void TurnsColour(TRollContext& dice, SurgeSheet&, std::string& out)
{
    out += "Target turns ";
    PickColour(dice, out);
    out += ".";
}

constexpr const char* AsUseful = " as useful/strong/powerful. (max duration is one week on players).";

void WornObjects(TRollContext& dice, SurgeSheet&, std::string& out)
{
    out += "All ";
    out += PickObject(dice, true);
    out += " worn by target(s) are ";
    out += PickMagnitude(dice);
    out += AsUseful;
}

void SpellsOrAttacks(TRollContext& dice, SurgeSheet&, std::string& out)
{
    out += Either(dice, "All spells cast by target(s) are ", "All attacks done by target(s) are ");
    out += PickMagnitude(dice);
    out += AsUseful;
}

void PlaceOrTeleport(TRollContext& dice, SurgeSheet&, std::string& out)
{
    out += "Nearest ";
    if (dice.Roll(2) == 0) {
        PickPlace(dice, out, false);
        out += " will be behind the next corner the target turns.";
    } else {
        out += PickBeing(dice, false);
        out += " is teleported just above the target.";
    }
}

void FallingObject(TRollContext& dice, SurgeSheet&, std::string& out)
{
    // One draw settles both the opening word and the closing phrase, so the two always agree.
    const bool otherPlane = dice.Roll(2) == 0;
    out += otherPlane ? "A " : "Nearest ";
    out += PickObject(dice, false);
    out += otherPlane ? " from another plane falls on the target." : " falls on the target.";
}

void Plague(TRollContext& dice, SurgeSheet& sheet, std::string& out)
{
    sheet.Target = "The local area"; // written before the beings are drawn
    out += PickBeing(dice, true);
    out += " form a plague/cause problems in the local area.";
}

void Apparition(TRollContext& dice, SurgeSheet&, std::string& out)
{
    out += "A ";
    out += PickBeing(dice, false);
    out += " appears somewhere inside the duration, ";
    out += PickGesture(dice);
    out += " the target, and dissapears.";
}

void Regards(TRollContext& dice, std::string& out, const char* how)
{
    out += "Nearest ";
    out += PickBeing(dice, false);
    out += how;
}

void BodyPartsTurn(TRollContext& dice, SurgeSheet&, std::string& out)
{
    out += "Targets ";
    out += PickBodyPart(dice);
    out += " turn into ";
    out += PickObject(dice, true);
    out += ".";
}

void SwitchesPlace(TRollContext& dice, SurgeSheet&, std::string& out)
{
    PickBeingOrPlace(dice, out, false);
    out += " switches place with the target.";
}

void RandomSpell(TRollContext& dice, SurgeSheet&, std::string& out)
{
    out += "Target affected by a Random level ";
    // A single character counted from '3': a draw of 0 gives level 3, a draw of 5 gives level 8.
    out += static_cast<char>('3' + dice.Roll(6));
    out += " spell. (rolled by caster).";
}

void SplitOrSlain(TRollContext& dice, SurgeSheet&, std::string& out)
{
    out +=
        Either(dice, "Target splits in two identical targets when hit by ", "Target is instantly slain when hit by ");
    out += PickObject(dice, true);
    out += ".";
}

void SentientObject(TRollContext& dice, SurgeSheet&, std::string& out)
{
    out += "Target turns into a sentient ";
    out += PickObject(dice, false);
    out += ". (can speak, but not act)";
}

void CannotHarm(TRollContext& dice, SurgeSheet&, std::string& out)
{
    out += Either(dice, "Target cannot cast spells at ", "Target cannot attack any ");
    out += PickBeing(dice, true);
    out += " anymore.";
}

void Portal(TRollContext&, SurgeSheet&, std::string& out)
{
    out += "A portal near the caster is opened that leads to one of the targets (and from that target to the "
           "caster, ofcourse). If the target IS the caster a minor globe of anihilation will be formed.";
}

struct TEffectRow {
    std::int32_t First, Last;
    void (*Build)(TRollContext& dice, SurgeSheet& sheet, std::string& out);
};

// Rows are the built-in effects, numbered 0 to 21 in table order; outcomes 3 and 4 both give
// EnemyOrFriend and 18 and 19 both give RandomSpell, so those two come up twice as often as the
// others.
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
    {14, 14,
     [](TRollContext& dice, SurgeSheet&, std::string& out) {
         Regards(dice, out, " regards the target as his/her sworn enemy.");
     }},
    {15, 15,
     [](TRollContext& dice, SurgeSheet&, std::string& out) {
         Regards(dice, out, " regards the target as his/her best friend.");
     }},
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
static_assert(std::size(BuiltInEffects) == BuiltInEffectCount);
// With N templates, each one is drawn at odds of 37 in 61N.
constexpr std::int32_t TemplateOutcomes = EffectOutcomes - BuiltInOutcomes;
constexpr table::TIndex<std::size(BuiltInEffects), BuiltInOutcomes> EffectIndex(BuiltInEffects);

// The effect of a draw: a built-in outcome (0 to 23), or a template.
struct TChoice {
    std::int32_t Outcome = 0;
    std::uint32_t Template = 0; // when Outcome >= BuiltInOutcomes

    bool BuiltIn() const { return Outcome < BuiltInOutcomes; }
    // Effect ids put the 22 built-in effects first and the templates after them: outcome 4 gives
    // 3, the same as outcome 3, outcome 19 gives 17, and template 5 gives 27.
    std::uint32_t Effect() const
    {
        if (BuiltIn())
            return EffectIndex.Of[Outcome];
        return BuiltInEffectCount + Template;
    }
};

std::int32_t Size(const TEffectList& list)
{
    return static_cast<std::int32_t>(list.size());
}

// The Effect roll as a surge without rules draws it; with only my list a
// built-in outcome takes a template instead, by the same draw of the list.
TChoice DrawEffect(TRollContext& dice, const TEffectList& list, bool onlyMyList)
{
    // The Effect roll is taken even when only my list discards its result, and a template then
    // costs a second roll over the list's size.
    const std::int32_t r = dice.Roll(list.empty() ? BuiltInOutcomes : EffectOutcomes);
    if (r < BuiltInOutcomes && !onlyMyList)
        return {r, 0};
    return {BuiltInOutcomes, static_cast<std::uint32_t>(dice.Roll(Size(list)))};
}

// Whether built-in outcome r's effect has been shown.
bool OutcomeShown(const TShownEffects& shown, std::int32_t r)
{
    return shown.Has(TChoice{r, 0}.Effect());
}

// One draw among the effects not yet shown, at the odds they have between
// them: a built-in outcome weighs as much as the whole list, a template as
// much as 37 outcomes (the templates' share of the Effect roll).  None when
// those weights sum past what one draw holds, a list of over 35 million
// templates with built-in effects not yet shown.
std::optional<TChoice> DrawMissing(TRollContext& dice, const TEffectList& list, bool onlyMyList,
                                   const TShownEffects& shown)
{
    const auto templates = static_cast<std::uint32_t>(list.size());
    // Ids 0 to 21 that are shown; the rest of shown.Count() are templates, which gives how many
    // templates are still missing.
    const std::size_t shownBuiltIn = BuiltInEffectCount - shown.MissingIn(0, BuiltInEffectCount);
    const std::size_t missingTemplates = templates - (shown.Count() - shownBuiltIn);
    std::int32_t missingOutcomes = 0;
    // Counted per outcome, not per effect, so an unshown EnemyOrFriend adds two, as its two
    // outcomes would in the Effect roll; under only my list no built-in outcome is counted.
    if (!onlyMyList)
        for (std::int32_t r = 0; r < BuiltInOutcomes; ++r)
            missingOutcomes += !OutcomeShown(shown, r);
    const auto outcome = [&](std::int32_t k) {
        // Returns the k-th outcome, counting from 0, whose effect is unshown; every caller passes
        // a k below missingOutcomes.
        for (std::int32_t r = 0;; ++r)
            if (!OutcomeShown(shown, r) && k-- == 0)
                return TChoice{r, 0};
    };
    const auto templ = [&](std::size_t k) {
        // NthMissing gives the k-th unshown id among the template ids from 22 on, turned back into
        // an index into the list.
        return TChoice{BuiltInOutcomes, shown.NthMissing(BuiltInEffectCount, templates, k) - BuiltInEffectCount};
    };
    // With only one kind still missing, a uniform draw over that kind keeps the odds, since all of
    // its members weigh the same.
    if (missingTemplates == 0)
        return outcome(dice.Roll(missingOutcomes));
    if (missingOutcomes == 0)
        return templ(static_cast<std::size_t>(dice.Roll(static_cast<std::int32_t>(missingTemplates))));
    // For example, 10 templates, 5 missing outcomes and 4 missing templates give weights 50 and
    // 148, a total of 198; x = 47 picks missing outcome 4 (47 / 10), and x = 120 picks missing
    // template 1 ((120 - 50) / 37).
    const std::uint64_t outcomesWeight = std::uint64_t{templates} * static_cast<std::uint64_t>(missingOutcomes);
    const std::uint64_t total = outcomesWeight + std::uint64_t{TemplateOutcomes} * missingTemplates;
    if (total > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    const auto x = static_cast<std::uint64_t>(dice.Roll(static_cast<std::int32_t>(total)));
    if (x < outcomesWeight)
        return outcome(static_cast<std::int32_t>(x / templates));
    return templ(static_cast<std::size_t>((x - outcomesWeight) / TemplateOutcomes));
}

// How many Effect rolls land on effects shown already before the effects not
// yet shown are drawn among directly: a few redraws cost less than the
// direct draw while most effects are still to come.
constexpr int RedrawsBeforeDirect = 2;

} // namespace

void RollEffect(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list)
{
    std::string& text = dice.Scratch.Effect;
    text.clear();
    // Without templates every surge draws one of the built-in effects.
    const std::int32_t r = dice.Roll(list.empty() ? BuiltInOutcomes : EffectOutcomes);
    if (r < BuiltInOutcomes)
        table::Lookup(BuiltInEffects, r).Build(dice, sheet, text);
    else
        RollTemplateEffect(dice, sheet, list, text);
    sheet.Effect.swap(text);
}

void RollEffect(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list, TRunRules& rules)
{
    const bool onlyMyList = rules.Rules.OnlyMyList, noRepeats = rules.Rules.NoRepeats;
    // With neither rule the plain RollEffect runs, so such a run draws exactly as a run without
    // rules.
    if (!onlyMyList && !noRepeats) {
        RollEffect(dice, sheet, list);
        return;
    }
    // Checked before any draw, so a refused list throws with the context and the shown set as they
    // were.
    if (const std::optional<std::string> refused = RulesRefused(rules.Rules, list))
        throw std::invalid_argument(*refused);
    std::string& text = dice.Scratch.Effect;
    text.clear();
    TChoice choice = DrawEffect(dice, list, onlyMyList);
    if (noRepeats) {
        TShownEffects& shown = rules.Shown;
        // redraws counts hits on shown effects: the first hit redraws with DrawEffect, and the
        // second tries DrawMissing; when that returns none, plain redraws go on until an unshown
        // effect comes up.
        for (int redraws = 1; shown.Has(choice.Effect()); ++redraws) {
            if (redraws == RedrawsBeforeDirect) {
                if (const std::optional<TChoice> direct = DrawMissing(dice, list, onlyMyList, shown)) {
                    choice = *direct;
                    break;
                }
            }
            choice = DrawEffect(dice, list, onlyMyList);
        }
        // Recorded before the text is built, together with the pool that EffectPool gives for
        // these rules and this list.
        shown.Last = choice.Effect();
        shown.Show(shown.Last, EffectPool(rules.Rules, list));
    }
    if (choice.BuiltIn())
        table::Lookup(BuiltInEffects, choice.Outcome).Build(dice, sheet, text);
    else
        ExpandTemplate(dice, sheet, list[choice.Template], text);
    sheet.Effect.swap(text);
}
