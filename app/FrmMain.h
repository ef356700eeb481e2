// The main window: the surge sheet on show and its commands.
#pragma once

#include "Controls.h"
#include "WavePlay.h"
#include "rollcontext.h"
#include "sheet.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class TMain : public QWidget {
    Q_OBJECT
public:
    // Builds every control, then runs FormCreate, which loads the effect
    // list from `listPath` (bytes, as the system names the file; named in
    // its load error) or, with none found, fails as a missing list does.
    // When given, `prepareDice` sets up the window's dice before FormCreate
    // rolls the first surge (the program seeds them there); otherwise they
    // start as a fresh context, PlatformSeed 0.
    explicit TMain(const std::optional<std::string>& listPath,
                   const std::function<void(TRollContext&)>& prepareDice = {});
    ~TMain() override;

    // The four lines on show (held as built; the labels show them).
    const SurgeSheet& Sheet() const { return SheetOnShow; }
    void SetSheet(const SurgeSheet& sheet);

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

protected:
    void keyPressEvent(QKeyEvent* event) override;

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
    // The effect list, loaded once as the window is created.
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

    SurgeSheet SheetOnShow;
    std::optional<std::string> ListPath;
};

// The one main window, set before its FormCreate runs.
extern TMain* Main;
