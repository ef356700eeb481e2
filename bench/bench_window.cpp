// The window's run, offscreen: the memory that a history of 100,000 sheets
// holds in the main window (history_MiB, at most 20), and a step back
// against a Surge from the key to the pixels, each key press handled and
// the window painted into its backing store.  The cues are silent, so a
// roar holds nothing.  With the run saved as it goes: a Surge, key to
// pixels, against the same without saving, and the floor of any window
// beside them (one label whose text a key changes); the file of a saved run of
// 100,000 and of 1,000,000 commands; and the time --continue takes to show
// the last sheet of the first against --replay of its reference.
#include "FrmMain.h"
#include "Platform.h"
#include "RunStore.h"
#include "alloc_count.h"
#include "effectlist.h"
#include "ratios.h"
#include "sample_list.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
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

void Press(QWidget& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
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

// A Surge, key to pixels, with every sheet saved into a store of its own.
void SurgeKeySaving(benchmark::State& state)
{
    const QTemporaryDir store;
    const std::string folder = QFile::encodeName(store.path()).toStdString();
    const std::unique_ptr<TMain> window = Window();
    window->SaveRunWith(std::make_unique<TRunRecorder>(folder, Setting().List()), folder);
    window->show();
    QApplication::processEvents();
    for (auto _ : state) {
        Press(*window, Qt::Key_S);
        window->repaint();
    }
    if (window->NotSaved())
        state.SkipWithError(window->NotSaved()->c_str());
    state.SetItemsProcessed(state.iterations());
}

// The floor of any window: one label of the window's size, in the window's
// font, whose text each key changes, painted.
void OneLabelKey(benchmark::State& state)
{
    class TOneLabel : public QLabel {
    public:
        TOneLabel()
        {
            setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
            setFixedSize(690, 335);
            setWordWrap(true);
        }

    protected:
        void keyPressEvent(QKeyEvent*) override
        {
            setText(QString::number(++Presses) + QStringLiteral(" a rain of frogs falls on the caster."));
        }
        int Presses = 0;
    } label;
    label.show();
    QApplication::processEvents();
    for (auto _ : state) {
        Press(label, Qt::Key_S);
        label.repaint();
    }
    state.SetItemsProcessed(state.iterations());
}

// A saved run of `commands` commands (two surges to every Dweomer check),
// in a store of its own.
struct TSavedRunFile {
    explicit TSavedRunFile(std::size_t commands)
    {
        Folder = QFile::encodeName(Store.path()).toStdString();
        TRollContext dice;
        dice.PlatformSeed = 42;
        TEffectList list;
        TFingerprint print = NoListFingerprint();
        LoadSurgeList(list, Setting().List(), print);
        TSessionHistory history(42, print);
        for (std::size_t i = 0; i < commands; ++i)
            history.Run(i % 3 == 2 ? TRunCommand::Dweomer : TRunCommand::Surge, dice, list);
        TRunRecorder recorder(Folder, Setting().List());
        if (recorder.Save(history))
            std::abort();
        Path = recorder.Path();
        Reference = history.Reference(commands - 1);
    }
    std::uintmax_t Bytes() const { return std::filesystem::file_size(Path); }

    QTemporaryDir Store;
    std::string Folder;
    std::string Path;
    TReference Reference;
};

constexpr std::size_t SavedCommands = 100'000;

const TSavedRunFile& SavedRun()
{
    static const TSavedRunFile saved(SavedCommands);
    return saved;
}

// --replay REF: the window opens on the reference's last sheet.
void ReplayOpens(benchmark::State& state)
{
    const TReference& reference = SavedRun().Reference;
    for (auto _ : state) {
        TMain window(
            Setting().List(), [](TRollContext& dice) { dice.PlayClick = dice.PlayRoar = nullptr; }, reference);
        benchmark::DoNotOptimize(window.Sheet());
    }
    state.counters["sheets"] = static_cast<double>(SavedCommands);
    state.SetItemsProcessed(state.iterations());
}

// --continue: the newest run found and read, its file held, the window
// opened on its last sheet, the saving going on.
void ContinueOpens(benchmark::State& state)
{
    const TSavedRunFile& saved = SavedRun();
    for (auto _ : state) {
        const TStoreListing listing = ListRuns(saved.Folder);
        std::unique_ptr<TRunRecorder> recorder = TRunRecorder::Continue(listing.Runs.front().Path);
        TMain window(
            Setting().List(), [](TRollContext& dice) { dice.PlayClick = dice.PlayRoar = nullptr; },
            recorder->Run()->Last());
        window.SaveRunWith(std::move(recorder), saved.Folder);
        if (window.Session().Size() != SavedCommands || window.NotSaved())
            state.SkipWithError("--continue did not open the whole run");
        benchmark::DoNotOptimize(window.Sheet());
    }
    state.counters["file_bytes"] = static_cast<double>(saved.Bytes());
    state.SetItemsProcessed(state.iterations());
}

// The file of a saved run of a million commands.
void MillionFile(benchmark::State& state)
{
    std::uintmax_t bytes = 0;
    for (auto _ : state)
        bytes = TSavedRunFile(1'000'000).Bytes();
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(HistoryMemory)->Name("window/history_100k")->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(SurgeKey)->Name("window/surge_key")->Unit(benchmark::kMicrosecond);
BENCHMARK(SurgeKeySaving)->Name("window/surge_key/saving")->Unit(benchmark::kMicrosecond);
BENCHMARK(OneLabelKey)->Name("window/one_label_key")->Unit(benchmark::kMicrosecond);
BENCHMARK(ReplayOpens)->Name("window/replay_100k")->Unit(benchmark::kMillisecond);
BENCHMARK(ContinueOpens)->Name("window/continue_100k")->Unit(benchmark::kMillisecond);
BENCHMARK(MillionFile)->Name("store/run_1m")->Unit(benchmark::kMillisecond)->Iterations(1);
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
                              "window/back_key/older", "window/surge_key", 1.0}) &&
                    AddRatio({"A Surge with its run saved / without, key to pixels (time per key)",
                              "window/surge_key/saving", "window/surge_key", 1.25}) &&
                    AddRatio({"--continue of a saved run of 100,000 commands / --replay of its reference",
                              "window/continue_100k", "window/replay_100k", 1.5});

} // namespace
