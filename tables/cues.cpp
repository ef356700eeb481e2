/*
 * Holds the two installed cues; an empty cue makes its Play call return silently.
 */
#include "cues.h"

namespace {
TCue Roar;
TCue Click;
} // namespace

void SetRoarCue(TCue cue) { Roar = std::move(cue); }
void SetClickCue(TCue cue) { Click = std::move(cue); }

void PlayRoar()
{
    if (Roar)
        Roar();
}

void PlayClick()
{
    if (Click)
        Click();
}
