// The window's run: each command's sheet kept in the session's history, and
// the steps back and forward through it.
#include "FrmMain.h"

#include "History.h"
#include "Platform.h"
#include "RunStore.h"

#include <stdexcept>
#include <utility>

#include <unistd.h>

void TMain::BeginRun(TFingerprint list)
{
    History = TSessionHistory(Dice.PlatformSeed, list);
    Shown.reset();
    Recent.clear();
    Stretch.clear();
}

void TMain::ReplayRun(const TReference& reference)
{
    // The replayed sheets were heard when they were first made.
    TCue click = std::exchange(Dice.PlayClick, nullptr);
    TCue roar = std::exchange(Dice.PlayRoar, nullptr);
    const auto unmute = [&] {
        Dice.PlayClick = std::move(click);
        Dice.PlayRoar = std::move(roar);
    };
    try {
        History.Replay(reference.Commands, Dice, SurgeList, [this](std::size_t) { SheetMade(); });
    } catch (...) {
        SheetOnShow = History.Last();
        unmute();
        throw;
    }
    unmute();
}

void TMain::RunNext(TRunCommand command)
{
    // The lines already written stay on show when the command fails.
    try {
        History.Run(command, Dice, SurgeList);
    } catch (...) {
        SheetOnShow = History.Last();
        throw;
    }
    SheetMade();
}

void TMain::SheetMade()
{
    Shown = History.Size() - 1;
    SheetOnShow = History.Last();
    Recent.push_back(History.Last());
    if (Recent.size() > RecentSheets)
        Recent.pop_front();
    if (Replacing)
        return;
    // Saved before it is drawn: a write to the page cache, never a wait.
    if (Recorder)
        if (const std::optional<std::string> why = Recorder->Save(History))
            SavingStopped(*why);
    if (HistoryView) {
        HistoryView->Model().SheetAdded();
        HistoryView->Follow(*Shown);
    }
}

void TMain::SaveRunWith(std::unique_ptr<TRunRecorder> recorder, std::optional<std::string> folder)
{
    Recorder = std::move(recorder);
    RunFolder = std::move(folder);
    NotSavedWhy.reset();
    if (HistoryView)
        HistoryView->SetNote({});
    if (Recorder) {
        if (const std::optional<std::string> why = Recorder->Stopped())
            SavingStopped(*why);
        else if (const std::optional<std::string> stopped = Recorder->Save(History))
            SavingStopped(*stopped);
    }
}

void TMain::SaveNothing(const std::string& why)
{
    Recorder.reset();
    SavingStopped(why);
}

std::string TMain::SavedIn() const
{
    return Recorder ? Recorder->Path() : std::string();
}

void TMain::SavingStopped(const std::string& why)
{
    if (NotSavedWhy)
        return;
    NotSavedWhy = why;
    const std::string line = "quillovar: This run is not being saved: " + why + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    if (HistoryView)
        HistoryView->SetNote(QString::fromUtf8("This run is not being saved: " + why));
}

void TMain::ListEarlierRuns()
{
    if (!HistoryView)
        return;
    std::vector<TEarlierRun> earlier;
    if (RunFolder) {
        const std::string current = SavedIn();
        for (TSavedRun& run : ListRuns(*RunFolder).Runs)
            if (run.Path != current)
                earlier.push_back({std::move(run.Path), run.First.Seed, run.Changed, run.Sheets, std::move(run.List)});
    }
    HistoryView->SetEarlierRuns(std::move(earlier));
}

void TMain::ContinueSavedRun(const std::string& path)
{
    std::unique_ptr<TRunRecorder> recorder = TRunRecorder::Continue(path);
    if (!recorder->Run())
        throw std::runtime_error(recorder->Stopped().value_or(path));
    const TReference reference = recorder->Run()->Last();
    if (const std::optional<std::string> why = ListMismatch(reference, History.List()))
        throw std::runtime_error(*why);
    // The run on show is saved as it stands: its file is closed.
    Recorder.reset();
    NotSavedWhy.reset();
    Dice.PlatformSeed = reference.Seed;
    BeginRun(History.List());
    Replacing = true;
    try {
        ReplayRun(reference);
    } catch (...) {
        Replacing = false;
        // What was made again is saved as a run of its own.
        const std::string folder = RunFolder.value_or(path.substr(0, path.find_last_of('/')));
        SaveRunWith(std::make_unique<TRunRecorder>(folder, recorder->Run()->List), RunFolder);
        if (HistoryView)
            HistoryView->RunReplaced();
        throw;
    }
    Replacing = false;
    SheetOnShow = History.Last();
    if (HistoryView)
        HistoryView->RunReplaced();
    SaveRunWith(std::move(recorder), RunFolder);
    ListEarlierRuns();
    ShowSheet();
}

void TMain::ShowRunSheet(std::size_t index)
{
    Shown = index;
    if (HistoryView)
        HistoryView->Follow(index);
    const std::size_t firstRecent = History.Size() - Recent.size();
    if (index >= firstRecent) {
        SheetOnShow = Recent[index - firstRecent];
    } else {
        // An older sheet: its whole stretch is made in one pass and kept, so
        // that the steps through it that follow make nothing again.
        if (index < StretchFirst || index - StretchFirst >= Stretch.size())
            Stretch = History.Stretch(index, SurgeList, StretchFirst);
        SheetOnShow = Stretch[index - StretchFirst];
    }
    ShowSheet();
}

void TMain::GoBack(QObject*)
{
    if (Shown && *Shown > 0)
        ShowRunSheet(*Shown - 1);
}

void TMain::GoForward(QObject*)
{
    if (Shown && *Shown + 1 < History.Size())
        ShowRunSheet(*Shown + 1);
}

void TMain::OpenHistory(QObject*)
{
    if (!HistoryView) {
        HistoryView = std::make_unique<THistoryWindow>(History, SurgeList);
        // It stands beside the main window; the run ends with the main window.
        HistoryView->setAttribute(Qt::WA_QuitOnClose, false);
        connect(HistoryView.get(), &THistoryWindow::ShowSheet, this, [this](std::size_t index) {
            if (index < History.Size())
                platform::Guarded([&] { ShowRunSheet(index); });
        });
        connect(HistoryView.get(), &THistoryWindow::OpenRun, this, [this](const std::string& path) {
            platform::Guarded([&] { ContinueSavedRun(path); });
            ShowSheet();
        });
        if (NotSavedWhy)
            HistoryView->SetNote(QString::fromUtf8("This run is not being saved: " + *NotSavedWhy));
        if (Shown)
            HistoryView->Follow(*Shown);
    }
    ListEarlierRuns();
    HistoryView->show();
    HistoryView->raise();
    HistoryView->activateWindow();
}
