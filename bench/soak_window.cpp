// The window soak: ten thousand commands on the main window, offscreen, with
// the resident memory read as they go.  Prints figures; judges nothing
// unless given a limit:
//
//   soak_window [--commands N] [--max-growth-kib K]
//
// Run it in a folder with an effect list (scripts/soak.sh does).  Sound is
// off (no audio driver), so a roar does not hold the run for seconds.
#include "FrmMain.h"
#include "Platform.h"
#include "rollcontext.h"
#include "rss.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    long commands = 10000, maxGrowth = -1;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--commands") == 0)
            commands = std::atol(argv[i + 1]);
        else if (std::strcmp(argv[i], "--max-growth-kib") == 0)
            maxGrowth = std::atol(argv[i + 1]);
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "none", 1);
    QApplication app(argc, argv);
    platform::SetErrorBoxHook(
        [](const QString&, const QString& text) { std::fprintf(stderr, "error box: %s\n", qPrintable(text)); });
    TMain window(std::string("Surges.txt"), [](TRollContext& dice) { dice.PlatformSeed = 2024; });
    window.show();
    QApplication::processEvents();

    // Surge, Dweomer and Copy in turn, each through its button, with the
    // window redrawn after every command.
    QAbstractButton* buttons[3];
    const char* names[] = {"SpeedButton4", "SpeedButton3", "SpeedButton1"};
    for (int i = 0; i < 3; ++i) {
        buttons[i] = window.findChild<QAbstractButton*>(QString::fromLatin1(names[i]));
        if (!buttons[i]) {
            std::fprintf(stderr, "soak_window: the window has no %s\n", names[i]);
            return 2;
        }
    }
    long first = -1, last = -1;
    const long warmUp = commands / 10;
    for (long i = 1; i <= commands; ++i) {
        buttons[i % 3]->click();
        window.repaint();
        QApplication::processEvents();
        if (i == warmUp)
            first = ResidentKiB();
        if (i % (commands / 10 > 0 ? commands / 10 : 1) == 0)
            std::printf("%6ld commands: %ld KiB resident\n", i, ResidentKiB());
    }
    last = ResidentKiB();
    const long growth = last - first;
    std::printf("growth after the first %ld commands: %ld KiB (goal < 2048)\n", warmUp, growth);
    return maxGrowth >= 0 && growth > maxGrowth ? 1 : 0;
}
