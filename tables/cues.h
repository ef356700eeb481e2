// The sound cues that the word tables and the commands sound.  The window
// installs the real ones; without a window (the command line, the tests that
// do not install one) they are silent and return at once.
#pragma once

#include <functional>

using TCue = std::function<void()>;

void SetRoarCue(TCue cue);
void SetClickCue(TCue cue);

// Returns when the roar has ended.
void PlayRoar();
// Returns at once.
void PlayClick();
