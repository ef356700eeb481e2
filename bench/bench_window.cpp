// The window's run, offscreen: the memory that a history of 100,000 sheets
// holds in the main window (history_MiB, at most 20), and a step back
// against a Surge from the key to the pixels, each key press handled and
// the window painted into its backing store.  The cues are silent, so a
// roar holds nothing.
#include "FrmMain.h"
#include "Platform.h"
#include "alloc_count.h"
#include "ratios.h"
#include "sample_list.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr std::size_t HistorySheets = 100'000;
constexpr double HistoryGoalMiB = 20;

// The application and a sample list on disk, made once.
struct TSetting {
    TSetting()
    {
        if (!std::getenv("QT_QPA_PLATFORM"))
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "none", 1);
        static int argc = 1;
        static char name[] = "bench_window";
        static char* argv[] = {name, nullptr};
        // Kept to the end of the process: Qt's own statics go before ours.
        new QApplication(argc, argv);
        platform::SetErrorBoxHook([](const QString&, const QString& text) {
            std::fprintf(stderr, "error box: %s\n", qPrintable(text));
            std::abort();
        });
        QFile file(Dir.filePath("Surges.txt"));
        if (!file.open(QIODevice::WriteOnly))
            std::abort();
        int number = 1;
        for (const std::string_view line : SampleEffectList())
            file.write(QByteArray::number(number++).rightJustified(4, '0') + ' ' +
                       QByteArray(line.data(), static_cast<qsizetype>(line.size())) + "\r\n");
    }
    std::string List() const { return QFile::encodeName(Dir.filePath("Surges.txt")).toStdString(); }

    QTemporaryDir Dir;
};

const TSetting& Setting()
{
    static const TSetting setting;
    return setting;
}

std::unique_ptr<TMain> Window()
{
    return std::make_unique<TMain>(Setting().List(), [](TRollContext& dice) {
        dice.PlatformSeed = 42;
        dice.PlayClick = nullptr;
        dice.PlayRoar = nullptr;
    });
}

void Press(TMain& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(&window, &release);
}

// Two surges to every Dweomer check, as the core's session benchmarks run.
void HistoryMemory(benchmark::State& state)
{
    std::uint64_t held = 0;
    for (auto _ : state) {
        const std::unique_ptr<TMain> window = Window();
        const std::uint64_t before = BytesInUse();
        for (std::size_t i = 1; i < HistorySheets; ++i) {
            if (i % 3 == 2)
                window->SpeedButton3Click(nullptr);
            else
                window->SpeedButton4Click(nullptr);
        }
        held = BytesInUse() - before;
        benchmark::DoNotOptimize(window->Session().Size());
    }
    const double mib = static_cast<double>(held) / (1024.0 * 1024.0);
    state.counters["history_MiB"] = mib;
    state.counters["goal_MiB"] = HistoryGoalMiB;
    if (mib > HistoryGoalMiB)
        state.SkipWithError("the window's history of 100,000 sheets holds more than 20 MiB");
    state.SetItemsProcessed(state.iterations() * HistorySheets);
}

// From the key to the pixels: the key handled, then the window painted.
void SurgeKey(benchmark::State& state)
{
    const std::unique_ptr<TMain> window = Window();
    window->show();
    QApplication::processEvents();
    for (auto _ : state) {
        Press(*window, Qt::Key_S);
        window->repaint();
    }
    state.SetItemsProcessed(state.iterations());
}

// Steps back through the sheets of a run of a thousand: the latest ones
// or those before them, and jumps back to the end of that stretch at its
// start (that jump not timed).
void BackKey(benchmark::State& state, bool latest)
{
    constexpr std::size_t Sheets = 1000, Latest = 64;
    const std::unique_ptr<TMain> window = Window();
    for (std::size_t i = 1; i < Sheets; ++i)
        window->SpeedButton4Click(nullptr);
    const std::size_t first = latest ? Sheets - Latest : 0, last = latest ? Sheets - 1 : Sheets - Latest - 1;
    window->ShowRunSheet(last);
    window->show();
    QApplication::processEvents();
    for (auto _ : state) {
        if (window->SheetShown() == first) {
            state.PauseTiming();
            window->ShowRunSheet(last);
            state.ResumeTiming();
        }
        Press(*window, Qt::Key_Left, Qt::AltModifier);
        window->repaint();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(HistoryMemory)->Name("window/history_100k")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SurgeKey)->Name("window/surge_key")->Unit(benchmark::kMicrosecond);
void BackKeyLatest(benchmark::State& state)
{
    BackKey(state, true);
}
void BackKeyOlder(benchmark::State& state)
{
    BackKey(state, false);
}

BENCHMARK(BackKeyLatest)->Name("window/back_key/latest")->Unit(benchmark::kMicrosecond);
BENCHMARK(BackKeyOlder)->Name("window/back_key/older")->Unit(benchmark::kMicrosecond);

const bool Ratios = AddRatio({"A step back among the latest 64 sheets / a Surge, key to pixels (time per key)",
                              "window/back_key/latest", "window/surge_key", 1.0}) &&
                    AddRatio({"A step back to an older sheet / a Surge, key to pixels (time per key)",
                              "window/back_key/older", "window/surge_key", 1.0});

} // namespace
