// Quillovar: rolls wild surges for the game master of a tabletop game.
#include "CommandLine.h"
#include "FrmMain.h"
#include "Signals.h"
#include "dice.h"
#include "sndplay.h"

#include <QApplication>
#include <QFont>

#include <cstdio>

namespace {

QStringList Arguments(int argc, char** argv)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    return args;
}

void Describe()
{
    QCoreApplication::setApplicationName(QStringLiteral("quillovar"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLOVAR_VERSION));
}

} // namespace

int main(int argc, char** argv)
{
    QTextStream out(stdout), err(stderr);
    const QStringList args = Arguments(argc, argv);
    Describe();

    if (!TCommandLine::OpensWindow(args)) {
        // Commands, help and usage errors need no display.
        QCoreApplication app(argc, argv);
        return TCommandLine(out, err).Run(QCoreApplication::arguments()).ExitCode;
    }

    QApplication app(argc, argv);
    EndOnSignals();
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quillovar.Quillovar"));
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
    const TLaunch launch = TCommandLine(out, err).Run(QCoreApplication::arguments());
    if (!launch.OpenWindow)
        return launch.ExitCode;

    if (launch.Seed)
        PlatformSeed = *launch.Seed;
    else
        SeedPlatformRandom();

    int status;
    {
        TMain window;
        window.show();
        status = QApplication::exec();
    }
    SndShutdown();
    return status;
}
