// The command line: runs what the arguments ask for, but for opening the
// window: a command, the help or the version, or a usage error.
#pragma once

#include "Launch.h"
#include "Output.h"

class TCommandLine {
public:
    TCommandLine(TOutput& out, TOutput& err) : Out(out), Err(err) {}

    // Does what ParseLaunch found; the exit status.  Throws nothing: an
    // error ends it with a message on `err` and the status of its kind
    // (ExitStatus.h).
    int Run(const TLaunch& launch);

private:
    int Execute(const TLaunch& launch);

    TOutput& Out;
    TOutput& Err;
};
