#include "Window.h"

#include "Display.h"
#include "ExitStatus.h"
#include "Formats.h"
#include "FrmMain.h"
#include "ListLookup.h"
#include "Placement.h"
#include "Platform.h"
#include "RunStore.h"
#include "Signals.h"
#include "SndPlaySound.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QScreen>

#include <cstring>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void Say(const std::string& text)
{
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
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

// Puts the window where -qwindowgeometry asked, on the screen it asked for
// (the one its middle would be on, else the primary one), kept inside that
// screen's free area.
void PlaceAsked(QWidget& window, const TGeometry& asked)
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    const QRect desktop = primary->virtualGeometry();
    const QPoint rough = AskedPlace(asked, window.size(), desktop, primary->geometry(), desktop);
    const QScreen* screen = QGuiApplication::screenAt(QRect(rough, window.size()).center());
    if (!screen)
        screen = primary;
    window.move(AskedPlace(asked, window.size(), desktop, screen->geometry(), screen->availableGeometry()));
}

// The newest saved run that can be opened, its file held for the window;
// the runs that cannot are named on stderr and passed over.  None, and
// that said, when there is none.
std::unique_ptr<TRunRecorder> NewestRun(const std::optional<std::string>& folder)
{
    if (folder) {
        const TStoreListing listing = ListRuns(*folder);
        if (listing.Error != 0)
            Say("quillovar: cannot read the saved runs in " + EscapePath(*folder) + ": " +
                std::strerror(listing.Error) + "\n");
        for (const TStoreProblem& problem : listing.Problems)
            Say("quillovar: " + EscapePath(problem.Path) + ": " + problem.Why + "; passed over\n");
        for (const TSavedRun& run : listing.Runs) {
            std::unique_ptr<TRunRecorder> recorder = TRunRecorder::Continue(run.Path);
            if (recorder->Run())
                return recorder;
            Say("quillovar: " + EscapePath(recorder->Stopped().value_or(run.Path)) + "; passed over\n");
        }
    }
    Say("quillovar: no saved run to continue; a new run begins\n");
    return nullptr;
}

} // namespace

int RunWindow(const char* program, const TLaunch& launch)
{
    std::optional<TGeometry> geometry;
    if (launch.Geometry) {
        geometry = ParseGeometry(*launch.Geometry);
        if (!geometry) {
            Say("quillovar: invalid window geometry '" + Bytes(*launch.Geometry) +
                "': give WIDTHxHEIGHT+X+Y, +X+Y or WIDTHxHEIGHT (X11's form; -X and -Y count from the right "
                "and the bottom)\nTry 'quillovar --help' for more information.\n");
            return exitstatus::Usage;
        }
    }
    if (const auto missing = platform::MissingDisplay(launch.Platform, launch.Display)) {
        Say(*missing + "\n");
        return exitstatus::NoWindow;
    }
    // Qt is given only what our parse took for its options, so that it reads
    // them exactly as the parse did; these outlive the application object.
    std::vector<std::string> words{program};
    for (std::string& word : launch.QtArguments())
        words.push_back(std::move(word));
    std::vector<char*> qtArgv;
    for (std::string& word : words)
        qtArgv.push_back(word.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(words.size());
    platform::ExitOnPlatformFailure(true);
    platform::ExitOnMissingPlatform(true);
    QApplication app(qtArgc, qtArgv.data());
    platform::ExitOnMissingPlatform(false);
    platform::ExitOnPlatformFailure(false);
    EndOnSignals();
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.quillovar.Quillovar"));
    QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));

    int status;
    {
        const std::optional<std::string> runs = RunFolder();
        std::unique_ptr<TRunRecorder> continued = launch.Continue ? NewestRun(runs) : nullptr;
        std::optional<TReference> replay = launch.Replay;
        std::optional<std::string> effects = launch.Effects;
        if (continued) {
            replay = continued->Run()->Last();
            // The run's own list, while it is there; else the usual search.
            struct stat st {};
            const std::optional<std::string>& used = continued->Run()->List;
            if (!effects && used && ::stat(used->c_str(), &st) == 0)
                effects = used;
        }
        // The list found by the same search as roll and check.
        const TListChoice list = FindEffectList(effects, TListEnvironment::Current());
        const std::optional<std::string> found =
            list.Source == TListSource::None ? std::nullopt : std::optional(list.Path);
        TMain window(
            found,
            [&](TRollContext& dice) {
                if (launch.Seed)
                    dice.PlatformSeed = *launch.Seed;
                else
                    dice.SeedPlatformRandom();
            },
            replay, launch.Rules);
        // Saved from here on: the run continued, once it is all on show
        // again, or else a new one.
        if (continued && window.Session().Size() == continued->Run()->Sheets)
            window.SaveRunWith(std::move(continued), runs);
        else if (runs)
            window.SaveRunWith(std::make_unique<TRunRecorder>(*runs, found), runs);
        else
            window.SaveNothing("neither $XDG_STATE_HOME nor $HOME is an absolute path");
        continued.reset();
        if (geometry)
            PlaceAsked(window, *geometry);
        TSoundAfterFirstFrame sound;
        window.installEventFilter(&sound);
        window.show();
        status = QApplication::exec();
        MainLoopEnded();
    }
    SndShutdown();
    return status;
}
