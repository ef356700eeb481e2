// The window's run: each command's sheet kept in the session's history, and
// the steps back and forward through it.
#include "FrmMain.h"

#include "History.h"
#include "Platform.h"

#include <utility>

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
    if (HistoryView)
        HistoryView->Model().SheetAdded();
}

void TMain::ShowRunSheet(std::size_t index)
{
    Shown = index;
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
    }
    HistoryView->show();
    HistoryView->raise();
    HistoryView->activateWindow();
}
