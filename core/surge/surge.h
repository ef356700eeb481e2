// Rolling a surge: the four line rolls and the order in which they run.
// Every roll draws from, and sounds the cues of, the context it is given.
#pragma once

#include "rules.h"
#include "sheet.h"

#include <cstdint>
#include <string>

class TRollContext;

// Target, Duration, Effect, Special, in that order.
void RollSurge(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list);
// The same under the rules of a run (rules.h): the Effect roll follows only
// my list and no repeats, and with dice rolled the four lines' dice are
// rolled after the sheet's own draws.  Without rules it is RollSurge.
// Throws std::invalid_argument when the rules cannot run on the list
// (RulesRefused).
void RollSurge(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list, TRunRules& rules);

// Roll(47): who is struck; the text gets a closing ".".
void RollTarget(TRollContext& dice, SurgeSheet& sheet);

// Roll(109), and for most outcomes a time span.
void RollDuration(TRollContext& dice, SurgeSheet& sheet);
// Roll(80), then the RollRounded of its band: "5 minutes", "1 year", ...,
// appended to the text being built.
void RollTimeSpan(TRollContext& dice, std::string& out);

// Roll(61): built-in effects 0 to 23, templates from the list for 24 to 60.
// With an empty list only the built-in effects are drawn, with Roll(24).
// Outcome 12 and some templates also write the Target line.
void RollEffect(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list);
// The same under only my list and no repeats.  Under no repeats the Effect
// roll (with its draw of the list) is drawn again while it lands on an
// effect shown already; after 2 such draws the effects not yet shown are
// drawn among at once, in one draw at the same odds, so that a surge makes
// at most 2 Effect rolls and one more draw, and reads the words of the
// effects shown once (a list of over 35 million templates with built-in
// effects not yet shown goes on drawing the Effect roll, each of which lands
// on one not yet shown with a chance of 1 in 61 or more).
void RollEffect(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list, TRunRules& rules);

// Four independent percentage checks; their items, or "None".
void RollSpecial(TRollContext& dice, SurgeSheet& sheet);

// What the Dweomer check made of the spell, by its band of PlatformRandom(100).
enum class TDweomerOutcome : std::uint8_t {
    Surge,              // 0, 4 to 9, 14 to 49, 76 to 90: a full surge
    Normal,             // 56 to 65
    Halved,             // 1 to 3
    Illusion,           // 10 to 13
    Partly,             // 50 to 55
    AboveTarget,        // 66 to 75: a fresh Target line
    Doubled,            // 96 to 99
    AboveTargetDoubled, // 91 to 95: a fresh Target line
};

// The Dweomer check: the click, PlatformRandom(100), then its outcome.
TDweomerOutcome DweomerCheck(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list);
// The same in a run with rules: the check draws as ever, and a surge that it
// lets through follows the rules.
TDweomerOutcome DweomerCheck(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list, TRunRules& rules);
