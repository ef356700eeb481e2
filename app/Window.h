// The window's run, from the application object to the end of its event
// loop.
#pragma once

#include "Launch.h"

// Opens the window with what the arguments asked for and runs it until it
// ends; the exit status.  Qt sees `program` (the program's name as started)
// and the options of Qt that `launch` holds, nothing else.
int RunWindow(const char* program, const TLaunch& launch);
