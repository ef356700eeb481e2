// The history window over long runs, offscreen: for 1,000, 100,000 and
// 1,000,000 sheets, the time to open it and draw its first rows, a Surge with
// it open, Copy all, and the memory of each, every figure printed beside the
// same at 1,000 sheets; then how soon SIGTERM ends the program in the middle
// of Copy all.
//
//   bench_history [--sheets N]... [--kind surges|mixed]
//
// "surges" is a run of surges alone (its references stay short: 42-1000000s);
// "mixed" has two surges to every Dweomer check, so that a sheet's reference
// grows with its number.  Each size runs in a fresh process (this program
// again, "child"), so that its peak memory is its own.  Sound is off and the
// cues are silent, so a roar holds nothing.
#include "FrmMain.h"
#include "History.h"
#include "Platform.h"
#include "Signals.h"
#include "rss.h"
#include "sample_list.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Notes each paint of a widget.
class TPaints : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            Painted = true;
        return false;
    }
    bool Painted = false;
};

// Runs the event loop until the view has painted with a row at its top, as
// a user would wait for.
void UntilDrawn(TPaints& paints, const QListView& view)
{
    QElapsedTimer waited;
    waited.start();
    while (!(paints.Painted && view.indexAt(QPoint(8, 8)).isValid()) && waited.elapsed() < 900'000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Runs the event loop until it has nothing left to do: no event, no posted
// event, no timer due (a view that lays its rows out in batches has one).
void UntilIdle()
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int idle = 0; idle < 3;) {
        if (dispatcher->processEvents(QEventLoop::AllEvents)) {
            idle = 0;
        } else {
            ++idle;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

std::string Commands(std::size_t sheets, bool mixed)
{
    std::string commands;
    commands.reserve(sheets);
    for (std::size_t i = 0; i < sheets; ++i)
        commands += mixed && i % 3 == 2 ? 'd' : 's';
    return commands;
}

// Peak resident memory from now on: the high-water mark starts afresh.
void ResetPeak()
{
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (f) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

struct TWindowRun {
    TWindowRun(std::size_t sheets, bool mixed)
    {
        platform::SetErrorBoxHook([](const QString&, const QString& text) {
            std::fprintf(stderr, "error box: %s\n", qPrintable(text));
            std::exit(2);
        });
        QFile file(Dir.filePath("Surges.txt"));
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write the sample list\n");
            std::exit(2);
        }
        int number = 1;
        for (const std::string_view line : SampleEffectList()) {
            const QByteArray bytes = QByteArray::number(number++).rightJustified(4, '0') + ' ' +
                                     QByteArray(line.data(), static_cast<qsizetype>(line.size())) + "\r\n";
            if (file.write(bytes) != bytes.size()) {
                std::fprintf(stderr, "cannot write the sample list\n");
                std::exit(2);
            }
        }
        file.close();
        const TReference reference{42, Commands(sheets, mixed), std::nullopt};
        Window = std::make_unique<TMain>(
            QFile::encodeName(Dir.filePath("Surges.txt")).toStdString(),
            [](TRollContext& dice) {
                dice.PlayClick = nullptr;
                dice.PlayRoar = nullptr;
            },
            reference);
        if (Window->Session().Size() != sheets) {
            std::fprintf(stderr, "the replay made %zu sheets, not %zu\n", Window->Session().Size(), sheets);
            std::exit(2);
        }
        Window->show();
        QApplication::processEvents();
    }

    QTemporaryDir Dir;
    std::unique_ptr<TMain> Window;
};

double Ms(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

int Child(int argc, char** argv)
{
    const std::size_t sheets = std::strtoull(argv[2], nullptr, 10);
    const bool mixed = std::strcmp(argv[3], "mixed") == 0;
    QApplication app(argc, argv);
    TWindowRun run(sheets, mixed);
    TMain& window = *run.Window;
    const long before = ResidentKiB();

    // Open, then its first rows on the screen, then all its work done.
    QElapsedTimer timer;
    timer.start();
    window.OpenHistory(nullptr);
    const double openMs = Ms(timer);
    THistoryWindow& history = *window.HistoryWindow();
    TPaints paints;
    history.View().viewport()->installEventFilter(&paints);
    UntilDrawn(paints, history.View());
    const double firstMs = Ms(timer);
    UntilIdle();
    const double settledMs = Ms(timer);
    const long open = ResidentKiB();

    // A Surge with it open, until the list has drawn the new sheet and is
    // done.
    std::vector<double> surges;
    for (int i = 0; i < 7; ++i) {
        paints.Painted = false;
        timer.restart();
        window.SpeedButton4Click(nullptr);
        UntilDrawn(paints, history.View());
        UntilIdle();
        surges.push_back(Ms(timer));
    }
    std::sort(surges.begin(), surges.end());

    // Copy all.
    auto* copyAll = history.findChild<QPushButton*>();
    if (!copyAll) {
        std::fprintf(stderr, "the history window has no Copy all\n");
        return 2;
    }
    ResetPeak();
    const long beforeCopy = ResidentKiB();
    timer.restart();
    copyAll->click();
    const double copyMs = Ms(timer);
    const long copyPeak = std::max(PeakKiB(), beforeCopy);
    const qsizetype copied = QGuiApplication::clipboard()->text().size();
    std::printf("ok %.3f %.3f %.3f %.3f %.3f %ld %ld %ld %lld\n", openMs, firstMs, settledMs, surges[surges.size() / 2],
                copyMs, before, open, copyPeak, static_cast<long long>(copied));
    std::fflush(stdout);
    std::_Exit(0); // the window's teardown is not measured
}

// The program as the user runs it, its signals watched; Copy all starts once
// the event loop runs, and says so.
int TermChild(int argc, char** argv)
{
    const std::size_t sheets = std::strtoull(argv[2], nullptr, 10);
    QApplication app(argc, argv);
    EndOnSignals();
    TWindowRun run(sheets, false);
    run.Window->OpenHistory(nullptr);
    QTimer::singleShot(200, [&] {
        std::printf("copying\n");
        std::fflush(stdout);
        run.Window->HistoryWindow()->findChild<QPushButton*>()->click();
    });
    const int status = app.exec();
    MainLoopEnded();
    return status;
}

struct TFigures {
    double OpenMs = 0, FirstMs = 0, SettledMs = 0, SurgeMs = 0, CopyMs = 0;
    double BaseMiB = 0, OpenMiB = 0, CopyPeakMiB = 0;
    long long Copied = 0;
};

std::string Self()
{
    char path[4096] = {};
    if (::readlink("/proc/self/exe", path, sizeof path - 1) <= 0) {
        std::perror("/proc/self/exe");
        std::exit(2);
    }
    return path;
}

// Starts this program again with `args`; its stdout comes back on `out`.
pid_t Start(const std::vector<std::string>& args, int& out)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        std::perror("pipe");
        std::exit(2);
    }
    const std::string self = Self();
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(2);
    }
    if (pid == 0) {
        ::dup2(pipeEnds[1], 1);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(self.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(self.c_str(), argv.data());
        std::_Exit(127);
    }
    ::close(pipeEnds[1]);
    out = pipeEnds[0];
    return pid;
}

std::string ReadLine(int fd)
{
    std::string line;
    char c;
    while (::read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

TFigures Measure(std::size_t sheets, const std::string& kind)
{
    int out = -1;
    const pid_t pid = Start({"child", std::to_string(sheets), kind}, out);
    const std::string line = ReadLine(out);
    ::close(out);
    int status = 0;
    ::waitpid(pid, &status, 0);
    TFigures f;
    long base = 0, open = 0, peak = 0;
    if (std::sscanf(line.c_str(), "ok %lf %lf %lf %lf %lf %ld %ld %ld %lld", &f.OpenMs, &f.FirstMs, &f.SettledMs,
                    &f.SurgeMs, &f.CopyMs, &base, &open, &peak, &f.Copied) != 9) {
        std::fprintf(stderr, "the run of %zu sheets failed\n", sheets);
        std::exit(1);
    }
    f.BaseMiB = base / 1024.0;
    f.OpenMiB = open / 1024.0;
    f.CopyPeakMiB = peak / 1024.0;
    return f;
}

// From SIGTERM, sent while Copy all runs, to the end of the process.
double TermDuringCopy(std::size_t sheets)
{
    int out = -1;
    const pid_t pid = Start({"term", std::to_string(sheets)}, out);
    if (ReadLine(out) != "copying") {
        std::fprintf(stderr, "the run of %zu sheets did not start Copy all\n", sheets);
        std::exit(1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto sent = std::chrono::steady_clock::now();
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    const auto ended = std::chrono::steady_clock::now();
    ::close(out);
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM)
        std::fprintf(stderr, "the run of %zu sheets did not end by SIGTERM (status %d)\n", sheets, status);
    return std::chrono::duration<double, std::milli>(ended - sent).count();
}

void Row(const char* what, double value, double atFirst, const char* unit)
{
    std::printf("  %-34s %12.1f %-4s  (1,000 sheets: %9.1f; x%.2f)\n", what, value, unit, atFirst,
                atFirst > 0 ? value / atFirst : 0.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("SDL_AUDIODRIVER", "none", 1);
    if (argc >= 4 && std::strcmp(argv[1], "child") == 0)
        return Child(argc, argv);
    if (argc >= 3 && std::strcmp(argv[1], "term") == 0)
        return TermChild(argc, argv);

    std::vector<std::size_t> sizes;
    std::string kind = "surges";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--sheets") == 0)
            sizes.push_back(std::strtoull(argv[i + 1], nullptr, 10));
        else if (std::strcmp(argv[i], "--kind") == 0)
            kind = argv[i + 1];
    }
    if (sizes.empty())
        sizes = {100'000, 1'000'000};
    if (kind != "surges" && kind != "mixed") {
        std::fprintf(stderr, "bench_history: --kind is surges or mixed\n");
        return 2;
    }

    const TFigures first = Measure(1000, kind);
    std::printf("history window, %s, offscreen; each figure beside the same at 1,000 sheets\n", kind.c_str());
    for (const std::size_t sheets : sizes) {
        const TFigures f = sheets == 1000 ? first : Measure(sheets, kind);
        std::printf("%zu sheets:\n", sheets);
        Row("open (ms)", f.OpenMs, first.OpenMs, "ms");
        Row("open to first rows drawn (ms)", f.FirstMs, first.FirstMs, "ms");
        Row("open until the view is idle (ms)", f.SettledMs, first.SettledMs, "ms");
        Row("a Surge with it open, drawn (ms)", f.SurgeMs, first.SurgeMs, "ms");
        Row("Copy all (ms)", f.CopyMs, first.CopyMs, "ms");
        Row("resident, main window alone (MiB)", f.BaseMiB, first.BaseMiB, "MiB");
        Row("resident, history open (MiB)", f.OpenMiB, first.OpenMiB, "MiB");
        Row("peak during Copy all (MiB)", f.CopyPeakMiB, first.CopyPeakMiB, "MiB");
        Row("Copy all's text (million chars)", static_cast<double>(f.Copied) / 1e6,
            static_cast<double>(first.Copied) / 1e6, "M");
        std::printf("  Copy all peak against the history open: x%.2f (goal <= 2)\n", f.CopyPeakMiB / f.OpenMiB);
    }
    if (kind == "surges") {
        for (const std::size_t sheets : sizes)
            std::printf("SIGTERM during Copy all at %zu sheets: ended after %.1f ms\n", sheets, TermDuringCopy(sheets));
    }
    return 0;
}
