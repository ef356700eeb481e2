#include "CommandLine.h"

#include "ExitStatus.h"
#include "Formats.h"
#include "Version.h"

#include <new>

int TCommandLine::Run(const TLaunch& launch)
{
    try {
        const int status = Execute(launch);
        Out.Flush();
        Err.Flush();
        return status;
    } catch (const EWriteError& e) {
        try {
            Err << "quillovar: write error: " << e.what() << "\n";
            Err.Flush();
        } catch (...) {
            // stderr is lost as well: the status tells
        }
        return exitstatus::WriteFailed;
    } catch (const std::bad_alloc&) {
        try {
            Err << "quillovar: out of memory\n";
            Err.Flush();
        } catch (...) {
        }
        return exitstatus::Usage;
    } catch (const std::exception& e) {
        try {
            Err << "quillovar: " << e.what() << "\n";
            Err.Flush();
        } catch (...) {
        }
        return exitstatus::Usage;
    }
}

int TCommandLine::Execute(const TLaunch& launch)
{
    using TAction = TLaunch::TAction;
    switch (launch.Action) {
    case TAction::Command: return launch.Command->Run(launch.Arguments, Out, Err);
    case TAction::Help: Out << Utf8(ProgramHelp(false)); return exitstatus::Done;
    case TAction::HelpAll: Out << Utf8(ProgramHelp(true)); return exitstatus::Done;
    case TAction::Version: Out << Utf8(Program) << " " << QUILLOVAR_VERSION << "\n"; return exitstatus::Done;
    case TAction::BadUsage: return UsageError(Err, launch.Problem);
    case TAction::Window: break;
    }
    return exitstatus::Done;
}
