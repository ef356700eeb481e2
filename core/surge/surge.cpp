/*
 * Rolls the four lines of a surge in a fixed order, so the sequence of draws never varies; the
 * rules overload can then roll dice inside each finished line.
 */
#include "surge.h"

#include "rollcontext.h"
#include "rolleddice.h"

void RollSurge(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list)
{
    RollTarget(dice, sheet);
    RollDuration(dice, sheet);
    RollEffect(dice, sheet, list);
    RollSpecial(dice, sheet);
}

void RollSurge(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list, TRunRules& rules)
{
    RollTarget(dice, sheet);
    RollDuration(dice, sheet);
    RollEffect(dice, sheet, list, rules);
    RollSpecial(dice, sheet);
    if (rules.Rules.RollDice) {
        // One scratch string serves all four RollDiceIn calls in turn.
        std::string& scratch = dice.Scratch.Replaced;
        for (std::string* line : {&sheet.Target, &sheet.Duration, &sheet.Effect, &sheet.Special})
            RollDiceIn(dice, *line, scratch);
    }
}
