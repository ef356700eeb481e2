/*
 * Wraps the word tables' draws so that a row flagged for the roar sounds the PlayRoar cue before
 * the pick returns.
 */
#include "picks.h"

#include "beings.h"
#include "rollcontext.h"

namespace {

// The cue itself returns at once when no sound is set.
void SoundIf(TRollContext& dice, bool roar)
{
    if (roar)
        dice.PlayRoar();
}

} // namespace

std::string_view PickBeing(TRollContext& dice, bool plural)
{
    const TBeingRow& row = DrawBeing(dice);
    SoundIf(dice, row.Roar);
    return plural ? row.Plural : row.Singular;
}

void PickPlace(TRollContext& dice, std::string& out, bool plural)
{
    SoundIf(dice, DrawPlace(dice, out, plural));
}

void PickBeingOrPlace(TRollContext& dice, std::string& out, bool plural)
{
    SoundIf(dice, DrawBeingOrPlace(dice, out, plural));
}
