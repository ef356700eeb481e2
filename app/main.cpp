// Quillovar: rolls wild surges for the game master of a tabletop game.
#include "CommandLine.h"
#include "Display.h"
#include "ExitStatus.h"
#include "FrmMain.h"
#include "ListLookup.h"
#include "Signals.h"
#include "Version.h"
#include "rollcontext.h"
#include "sndplay.h"

#include <QApplication>
#include <QEvent>
#include <QFont>

#include <new>
#include <unistd.h>

namespace {

void Describe()
{
    QCoreApplication::setApplicationName(QStringLiteral("quillovar"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUILLOVAR_VERSION));
}

void Say(const char* text)
{
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::char_traits<char>::length(text));
}

// Opens the sound system once the window's first frame is drawn: SDL and
// the libraries it brings stay off the way to the first frame, and are ready
// well before the first press.  A sound played before then (the roar of the
// start-up surge) opens it itself.
class TSoundAfterFirstFrame : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: the frame is flushed to the screen first.
            QMetaObject::invokeMethod(
                this, [] { SndPrepare(); }, Qt::QueuedConnection);
        }
        return false;
    }
};

int OpenWindow(int argc, char** argv, const TLaunch& launch)
{
    if (const auto missing = platform::MissingDisplay(launch.Platform, launch.Display)) {
        Say((*missing + "\n").c_str());
        return 1;
    }
    platform::ExitOnPlatformFailure(true);
    QApplication app(argc, argv); // takes Qt's own options out of argv
    platform::ExitOnPlatformFailure(false);
    EndOnSignals();
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quillovar.Quillovar"));
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));

    int status;
    {
        // The list found by the same search as roll and check; none at all
        // leaves the window its plain "File not found".
        const TListChoice list = FindEffectList(launch.Effects, TListEnvironment::Current());
        TMain window(list.Step == TListStep::None ? std::string() : list.Path, [&](TRollContext& dice) {
            if (launch.Seed)
                dice.PlatformSeed = *launch.Seed;
            else
                dice.SeedPlatformRandom();
        });
        TSoundAfterFirstFrame sound;
        window.installEventFilter(&sound);
        window.show();
        status = QApplication::exec();
    }
    SndShutdown();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    ReserveStandardFiles();
    try {
        Describe();
        // One parse, before any application object: commands, help and
        // usage errors need no display.
        const TLaunch launch = ParseLaunch(std::vector<std::string>(argv, argv + argc));
        if (launch.OpenWindow())
            return OpenWindow(argc, argv, launch);
        QCoreApplication app(argc, argv);
        TOutput out(STDOUT_FILENO), err(STDERR_FILENO);
        return TCommandLine(out, err).Run(launch);
    } catch (const std::bad_alloc&) {
        Say("quillovar: out of memory\n");
        return exitstatus::Usage;
    }
}
