// The main window: the surge sheet on show and its commands.
#pragma once

#include "Controls.h"
#include "WavePlay.h"
#include "reference.h"
#include "rollcontext.h"
#include "session.h"
#include "sheet.h"

#include <QWidget>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class THistoryWindow;
class TRunRecorder;

class TMain : public QWidget {
    Q_OBJECT
public:
    // Builds every control, then runs FormCreate, which loads the effect
    // list from `listPath` (bytes, as the system names the file; named in
    // its load error) or, with none found, fails as a missing list does.
    // When given, `prepareDice` sets up the window's dice before FormCreate
    // rolls the first surge (the program seeds them there); otherwise they
    // start as a fresh context, PlatformSeed 0.  With `replay`, FormCreate
    // runs the reference's commands, silently, in place of the first surge,
    // and the window opens on its last sheet; with no list found, after the
    // box that says so, on the built-in effects alone, unless the reference
    // names a list.  Without `replay` the run follows the house rules
    // `rules`, those the list can follow: the box says why any other is left
    // out.  A reference brings its own.
    explicit TMain(const std::optional<std::string>& listPath,
                   const std::function<void(TRollContext&)>& prepareDice = {},
                   const std::optional<TReference>& replay = std::nullopt, const TRules& rules = {});
    ~TMain() override;

    // The four lines on show (held as built; the labels show them).
    const SurgeSheet& Sheet() const { return SheetOnShow; }
    // Shows a sheet that the run did not make (a picture of the window); the
    // run and its history stay as they are.
    void SetSheet(const SurgeSheet& sheet);

    // Every sheet of the run, the start-up surge first.
    const TSessionHistory& Session() const { return History; }
    // Which sheet of the run is on show; none before the first.
    std::optional<std::size_t> SheetShown() const { return Shown; }
    // Brings sheet `index` of the run back on show, exactly, with no sound
    // and no roll.  `index` < Session().Size().
    void ShowRunSheet(std::size_t index);
    // The history window, once Ctrl+H has opened it.
    THistoryWindow* HistoryWindow() const { return HistoryView.get(); }

    // Saves the run from now on with `recorder`, the sheets made so far
    // first; the history window lists the other runs saved in `folder`.
    // Without a recorder the run is not saved, for the reason given.
    void SaveRunWith(std::unique_ptr<TRunRecorder> recorder, std::optional<std::string> folder = std::nullopt);
    void SaveNothing(const std::string& why);
    // Why the run is not being saved, or none while it is.
    const std::optional<std::string>& NotSaved() const { return NotSavedWhy; }
    // The file the run is saved in; empty before its first sheet is saved.
    std::string SavedIn() const;
    // Goes on with the saved run in `path`, opened on its last sheet with no
    // sound and no roll, and saved from then on; the run that was on show
    // stays saved as it was.  A run of another list is refused, as a
    // reference of another list is.
    void ContinueSavedRun(const std::string& path);
    // Begins a new run under the house rules `rules`, seeded from the clock,
    // with its start-up surge rolled, and saves it as a run of its own; the
    // run that was on show stays saved as it was.  Rules that the list cannot
    // follow are refused, and the run on show goes on.
    void StartRun(const TRules& rules);

    // The effect list as loaded (SurgeList).
    const TEffectList& EffectList() const { return SurgeList; }
    // The window's dice as they stand; only `prepareDice` changes them from
    // outside.
    const TRollContext& RollContext() const { return Dice; }

    // Handlers.  None of them looks at the sender.  FormCreate is the
    // creation handler: it loads the list and rolls the first surge.
    void FormCreate(QObject* sender);
    void SpeedButton4Click(QObject* sender); // Surge
    void SpeedButton2Click(QObject* sender); // Exit
    void SpeedButton3Click(QObject* sender); // Dweomer
    void SpeedButton1Click(QObject* sender); // Copy
    // A press on Surge sounds the click, once until the pointer moves.
    void SpeedButton4MouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at);
    void SpeedButton4MouseMove(QObject* sender, Qt::KeyboardModifiers shift, QPoint at);
    // Alt+Left and Alt+Right, or the pointer's back and forward buttons: the
    // sheet before or after the one on show.
    void GoBack(QObject* sender);
    void GoForward(QObject* sender);
    // Ctrl+H: opens the history window, or brings it to the front.
    void OpenHistory(QObject* sender);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The controls, in the order they are declared, created and drawn.  Each
    // is a child of the window whose object name is its member's name.
    TLabel* Label1; // caption "Target:"
    TShape* Shape1; // the orange band under the logo
    TImage* Image1; // the logo
    TLabel* LblTarget;
    TLabel* Label5; // "Ambermote Surge Roller", on the band
    TLabel* Label3; // caption "Effect:"
    TLabel* Label4; // caption "Duration:"
    TLabel* LblEffect;
    TLabel* LblDuration;
    TShape* Shape2;             // the orange rule above the buttons
    TSpeedButton* SpeedButton2; // Exit
    TSpeedButton* SpeedButton4; // Surge
    TLabel* Label10;            // the silver note beside Exit
    TLabel* Label2;             // caption "Special:"
    TLabel* LblSpecial;
    TSpeedButton* SpeedButton1; // Copy (the paper clip on the band)
    TSpeedButton* SpeedButton3; // Dweomer
    TWavePlayer* WavePlayer1;   // the click
    TWavePlayer* WavePlayer2;   // the roar, played to its end

    // Set when the click for the current press of Surge has sounded.
    bool ClickSounded = false;
    // The effect list, loaded once as the window is created: the whole
    // list, or none when it could not be read to its end.
    TEffectList SurgeList;
    // The dice of every command, with the cues that reach the two players.
    TRollContext Dice;

    // The parts of building the window, in their order: the form itself, its
    // controls, the two sound players, the handlers' wiring.
    void SetUpForm();
    void CreateControls();
    void CreatePlayers();
    void ConnectHandlers();
    // Runs a command on the sheet; the lines written stay on show even when
    // it fails part way.
    void Command(void (TMain::*handler)(QObject*), QObject* sender);
    // Names the controls for screen readers and ties each line to its caption.
    void DescribeForScreenReaders();
    void ShowSheet();
    // Runs the run's next command on its last sheet and shows the new sheet.
    void RunNext(TRunCommand command);
    // The run's new last sheet goes on show and among the latest sheets.
    void SheetMade();
    // The run begins under `rules`: its seed is the dice's state before their
    // first roll.
    void BeginRun(TFingerprint list, const TRules& rules = {});
    // The rules asked for, less only my list when the list cannot follow it,
    // as the error box then says: the one rule that a list can refuse.
    TRules Followable(TRules rules) const;
    // Ends the run on show, which stays saved as it stands, and begins one
    // from `seed` under `rules`, whose first sheets `make` makes.  They are
    // saved once it is done: with `recorder` when given, else as a new run of
    // `list` in `folder`; when it fails part way, what it made is saved as a
    // new run.
    void ReplaceRun(std::uint32_t seed, const TRules& rules, std::unique_ptr<TRunRecorder> recorder,
                    const std::optional<std::string>& folder, const std::optional<std::string>& list,
                    const std::function<void()>& make);
    // The reference's commands, run on as RunNext runs them, with the cues
    // silent; the last sheet they make is on show.
    void ReplayRun(const TReference& reference);
    // Says once, on stderr and in the history window, that the run is not
    // being saved, and why.
    void SavingStopped(const std::string& why);
    // The saved runs but the one on show, for the history window.
    void ListEarlierRuns();
    // The whole text of the value line under `at`, when its label cuts it
    // off; with the part of the line that shows.
    std::optional<std::pair<QString, QRect>> CutOffLine(QPoint at) const;

    SurgeSheet SheetOnShow;
    std::optional<std::string> ListPath;
    std::optional<TReference> ReplayOf;
    TRules StartRules; // the house rules asked for at start, without a reference
    TSessionHistory History{0, NoListFingerprint()};
    std::optional<std::size_t> Shown;
    // The run's latest sheets as they were made, so that a step back among
    // them makes nothing again; older ones come from the history.
    std::deque<SurgeSheet> Recent;
    static constexpr std::size_t RecentSheets = TSessionHistory::Spacing;
    // The older sheets last stepped to: a stretch between two keeping points.
    std::vector<SurgeSheet> Stretch;
    std::size_t StretchFirst = 0;
    std::unique_ptr<THistoryWindow> HistoryView;
    std::unique_ptr<TRunRecorder> Recorder;
    std::optional<std::string> RunFolder;
    std::optional<std::string> NotSavedWhy;
    // While a saved run is replayed in place of the one on show, the
    // history window is told once, at the end.
    bool Replacing = false;
};

// The one main window, set before its FormCreate runs.
extern TMain* Main;

// How FormCreate reads the effect list: LoadSurgeList, unless a test puts a
// loader of its own in its place (one that fails as the test needs); an
// empty one puts LoadSurgeList back.
using TListLoader = std::function<void(TEffectList& list, const std::string& path, TFingerprint& fingerprint)>;
void SetListLoader(TListLoader loader);
