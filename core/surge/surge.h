// Rolling a surge: the four line rolls and the order in which they run.
// Every roll draws from, and sounds the cues of, the context it is given.
#pragma once

#include "sheet.h"

#include <cstdint>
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
