// SIGINT and SIGTERM end the window's run the way Exit does.
#pragma once

// Call once the application object exists, before the window is built.
//
// From then on SIGINT or SIGTERM stops any sound at once (a roar the window
// waits for included), lets no new sound start, and ends every event loop
// that runs, or the main one as soon as it runs: the window and its sound
// players then go and the sound is shut down, as after Exit.  When the
// application object is destroyed, the process ends by that same signal, so
// whoever started it sees the status the signal gives (130 or 143 in a shell).
//
// Until an event loop first waits for events (while the window is built
// and reads its effect list, or plays the roar of its start-up surge),
// either signal ends the process at once, by the signal.
//
// A signal the program was started with ignored (as a shell does for a job
// it starts in the background) stays ignored.  If the signals cannot be
// watched, a message says so on stderr and they keep their default action,
// which ends the program at once.
void EndOnSignals();

// Call as soon as the main event loop has returned: from then on SIGINT or
// SIGTERM ends the process at once, by the signal, and one that came while
// the loop ran ends it when the application object goes.
void MainLoopEnded();

// Whether SIGINT or SIGTERM has come since EndOnSignals: work that holds the
// event loop for long asks, and stops part way, so that the loop can end the
// program at once.
bool EndSignalCaught();
