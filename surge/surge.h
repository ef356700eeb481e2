// Rolling a surge: the four line rolls and the order in which they run.
// Every roll draws from, and sounds the cues of, the context it is given.
#pragma once

#include "sheet.h"

#include <string>

class TRollContext;

// Target, Duration, Effect, Special, in that order.
void RollSurge(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list);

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

// Four independent percentage checks; their items, or "None".
void RollSpecial(TRollContext& dice, SurgeSheet& sheet);

// The Dweomer check: the click, PlatformRandom(100), then its outcome.
void DweomerCheck(TRollContext& dice, SurgeSheet& sheet, const TEffectList& list);
