// Quillovar: rolls wild surges for the game master of a tabletop game.
//
// One parse of the arguments, before any application object; then either
// the window or the command line runs what it found.
#include "CommandLine.h"
#include "ExitStatus.h"
#include "Version.h"
#include "Window.h"

#include <QCoreApplication>

#include <new>
#include <unistd.h>

int main(int argc, char** argv)
{
    ReserveStandardFiles();
    try {
        QCoreApplication::setApplicationName(QStringLiteral("quillovar"));
        QCoreApplication::setApplicationVersion(QStringLiteral(QUILLOVAR_VERSION));
        const TLaunch launch = ParseLaunch(std::vector<std::string>(argv, argv + argc));
        if (launch.OpenWindow())
            return RunWindow(argc > 0 && argv[0] ? argv[0] : "quillovar", launch);
        QCoreApplication app(argc, argv);
        TOutput out(STDOUT_FILENO), err(STDERR_FILENO);
        return TCommandLine(out, err).Run(launch);
    } catch (const std::bad_alloc&) {
        constexpr char message[] = "quillovar: out of memory\n";
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, message, sizeof message - 1);
        return exitstatus::OutOfMemory;
    }
}
