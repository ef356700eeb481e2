// The window's run: each command's sheet kept in the session's history, and
// the steps back and forward through it.
#include "FrmMain.h"

#include "History.h"
#include "Platform.h"
#include "RunStore.h"

#include <stdexcept>
#include <utility>

#include <unistd.h>

void TMain::BeginRun(TFingerprint list, const TRules& rules)
{
    History = TSessionHistory(Dice.PlatformSeed, list, rules);
    Shown.reset();
    Recent.clear();
    Stretch.clear();
}

TRules TMain::Followable(TRules rules) const
{
    if (const std::optional<std::string> why = RulesRefused(rules, SurgeList)) {
        rules.OnlyMyList = false;
        platform::Guarded([&] { throw std::runtime_error(*why); });
    }
    return rules;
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
    if (const std::optional<std::string> why = RulesRefused(reference.Rules, SurgeList))
        throw std::runtime_error(*why);
    const std::optional<std::string> list = recorder->Run()->List;
    ReplaceRun(reference.Seed, reference.Rules, std::move(recorder),
               RunFolder.value_or(path.substr(0, path.find_last_of('/'))), list, [&] { ReplayRun(reference); });
    ShowSheet();
}

void TMain::StartRun(const TRules& rules)
{
    if (const std::optional<std::string> why = RulesRefused(rules, SurgeList))
        throw std::runtime_error(*why);
    // Saved beside the run on show.
    std::optional<std::string> folder = RunFolder;
    if (const std::string saved = SavedIn(); !folder && !saved.empty())
        folder = saved.substr(0, saved.find_last_of('/'));
    // Seeded and rolled as a new start is: the roar of its start-up surge
    // sounds.
    Dice.SeedPlatformRandom();
    ReplaceRun(Dice.PlatformSeed, rules, nullptr, folder, ListPath, [this] { SpeedButton4Click(this); });
    ShowSheet();
}

void TMain::ReplaceRun(std::uint32_t seed, const TRules& rules, std::unique_ptr<TRunRecorder> recorder,
                       const std::optional<std::string>& folder, const std::optional<std::string>& list,
                       const std::function<void()>& make)
{
    // The run on show is saved as it stands: its file is closed.
    Recorder.reset();
    // No generator of the run before reaches this one.
    Reseed(Dice, seed);
    BeginRun(History.List(), rules);
    const auto saveFrom = [&](std::unique_ptr<TRunRecorder> with) {
        Replacing = false;
        if (HistoryView)
            HistoryView->RunReplaced();
        if (!with && folder)
            with = std::make_unique<TRunRecorder>(*folder, list);
        if (with)
            SaveRunWith(std::move(with), RunFolder);
        ListEarlierRuns();
    };
    Replacing = true;
    try {
        make();
    } catch (...) {
        // What was made is saved as a run of its own.
        saveFrom(nullptr);
        throw;
    }
    saveFrom(std::move(recorder));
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
