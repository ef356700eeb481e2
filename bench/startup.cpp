// Start to first frame, and peak memory, of the main window against an
// empty frameless Qt window of the same size.  One run prints both figures
// and their ratios:
//
//   bench_startup [--runs N]
//
// Each sample is a fresh process (this program again, as "child main" or
// "child empty"), timed from its start until it reports its first frame
// painted; its peak resident memory comes from wait4().  The main window is
// started in a folder with the shipped effect list and a seed whose first
// surge does not call for the roar.
#include "FrmMain.h"
#include "dice.h"

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Reports the first paint of a window on stdout, then ends the process.
class TFirstFrame : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            // Let the paint finish and reach the screen before reporting.
            QMetaObject::invokeMethod(
                qApp, [] {
                    std::fputs("painted\n", stdout);
                    std::fflush(stdout);
                    std::_Exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

int Child(int argc, char** argv, bool mainWindow)
{
    int one = 1;
    QApplication app(one, argv);
    TFirstFrame firstFrame;
    std::unique_ptr<QWidget> window;
    if (mainWindow) {
        // Seed 4: a first surge without a roar.
        window = std::make_unique<TMain>(std::string(), [](TRollContext& dice) { dice.PlatformSeed = 4; });
    } else {
        window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        window->setFixedSize(690, 335);
        if (std::strcmp(argv[2], "text") == 0) {
            // The same empty window with one line of text: what drawing any
            // text costs (the font configuration, the glyphs).
            auto* label = new QLabel(QStringLiteral("Target:"), window.get());
            QFont font(QStringLiteral("Verdana"));
            font.setPixelSize(16);
            label->setFont(font);
        }
    }
    window->installEventFilter(&firstFrame);
    window->show();
    return app.exec();
}

struct TSample {
    double ms;
    long maxRssKiB;
};

TSample Spawn(const char* self, const char* which)
{
    int out[2];
    if (::pipe(out) != 0)
        std::exit(2);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(self, self, "child", which, static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(out[1]);
    char buffer[64];
    const ssize_t got = ::read(out[0], buffer, sizeof buffer);
    const auto painted = std::chrono::steady_clock::now();
    ::close(out[0]);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (got <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the %s window did not report a frame\n", which);
        std::exit(1);
    }
    return {std::chrono::duration<double, std::milli>(painted - start).count(), usage.ru_maxrss};
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && std::strcmp(argv[1], "child") == 0)
        return Child(argc, argv, std::strcmp(argv[2], "main") == 0);

    int runs = 15;
    if (argc >= 3 && std::strcmp(argv[1], "--runs") == 0)
        runs = std::max(1, std::atoi(argv[2]));
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "none", 1);
    // The main window starts where the shipped effect list lives.
    if (::chdir(QUILLOVAR_SOURCE_DIR) != 0)
        std::perror(QUILLOVAR_SOURCE_DIR);

    const char* kinds[] = {"empty", "text", "main"};
    std::vector<double> ms[3], rss[3];
    for (int i = 0; i < runs; ++i) {
        // Interleaved, so that a slow moment of the machine hits all three.
        for (int k = 0; k < 3; ++k) {
            const TSample sample = Spawn(argv[0], kinds[k]);
            ms[k].push_back(sample.ms);
            rss[k].push_back(static_cast<double>(sample.maxRssKiB));
        }
    }
    double medianMs[3], medianRss[3];
    for (int k = 0; k < 3; ++k) {
        medianMs[k] = Median(ms[k]);
        medianRss[k] = Median(rss[k]);
    }
    std::printf("platform: %s, %d runs each, medians\n", std::getenv("QT_QPA_PLATFORM"), runs);
    std::printf("start to first frame: main %.1f ms, empty %.1f ms, empty with one label %.1f ms\n", medianMs[2],
                medianMs[0], medianMs[1]);
    std::printf("peak memory:          main %.0f KiB, empty %.0f KiB, empty with one label %.0f KiB\n", medianRss[2],
                medianRss[0], medianRss[1]);
    std::printf("ratios main/empty:    time %.3f, memory %.3f (goal <= 1.15 each)\n", medianMs[2] / medianMs[0],
                medianRss[2] / medianRss[0]);
    std::printf("ratios main/label:    time %.3f, memory %.3f\n", medianMs[2] / medianMs[1],
                medianRss[2] / medianRss[1]);
    return 0;
}
