/*
 * Carries out what a TLaunch asks for. Execute dispatches on the action: it runs a command, prints
 * help or the version, or reports bad usage. Run wraps Execute: on success it flushes both
 * outputs; any exception is turned by Failure into a message on Err and an exit status.
 */
#include "CommandLine.h"

#include "ExitStatus.h"
#include "Formats.h"
#include "Version.h"

#include <exception>
#include <new>
#include <string>

namespace {

// What ended a command early: the message for stderr and the exit status.
struct TFailure {
    std::string Message;
    int Status;
};

// Failure rethrows the exception to sort it by kind. std::bad_alloc must be caught before
// std::exception, which would otherwise take it.
TFailure Failure(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const EWriteError& e) {
        return {std::string("write error: ") + e.what(), exitstatus::WriteFailed};
    } catch (const std::bad_alloc&) {
        return {"out of memory", exitstatus::OutOfMemory};
    } catch (const std::exception& e) {
        return {e.what(), exitstatus::Failed};
    } catch (...) {
        return {"unknown error", exitstatus::Failed};
    }
}

} // namespace

int TCommandLine::Run(const TLaunch& launch)
{
    try {
        const int status = Execute(launch);
        // Flushing inside the try means a write error while flushing still ends in a status.
        Out.Flush();
        Err.Flush();
        return status;
    } catch (...) {
        const TFailure failure = Failure(std::current_exception());
        // Writing the message can throw in turn; that error is swallowed, so Run never throws.
        try {
            Err << "quillovar: " << failure.Message << "\n";
            Err.Flush();
        } catch (...) {
            // stderr is lost as well: the status tells
        }
        return failure.Status;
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
    // Opening the window is left to the caller; here it is only a Done status.
    case TAction::Window: break;
    }
    return exitstatus::Done;
}
