// The window's run, from the application object to the end of its event
// loop.
#pragma once

#include "Options.h"

// Opens the window with what the arguments asked for and runs it until it
// ends; the exit status.
int RunWindow(int argc, char** argv, const TLaunch& launch);
