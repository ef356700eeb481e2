// The main window: the surge sheet on show and its commands.
#pragma once

#include "Controls.h"
#include "WavePlay.h"
#include "dice.h"
#include "sheet.h"

#include <QWidget>

#include <functional>
#include <string>

class TMain : public QWidget {
    Q_OBJECT
public:
    // Builds every control, then runs FormCreate.  With `effectsPath` empty
    // the effect list is "Surges.txt" in the working directory; a path given
    // (bytes, as the system names the file) is named in its load error.  When
    // given, `prepareDice` sets up the window's dice before FormCreate rolls
    // the first surge (the program seeds them there); otherwise they start as
    // a fresh context, PlatformSeed 0.
    explicit TMain(const std::string& effectsPath = std::string(),
                   const std::function<void(TRollContext&)>& prepareDice = {});
    ~TMain() override;

    // Controls, in the order they are declared, created and drawn.
    TLabel* Label1;
    TShape* Shape1;
    TImage* Image1;
    TLabel* LblTarget;
    TLabel* Label5;
    TLabel* Label3;
    TLabel* Label4;
    TLabel* LblEffect;
    TLabel* LblDuration;
    TShape* Shape2;
    TSpeedButton* SpeedButton2;
    TSpeedButton* SpeedButton4;
    TLabel* Label10;
    TLabel* Label2;
    TLabel* LblSpecial;
    TSpeedButton* SpeedButton1;
    TSpeedButton* SpeedButton3;
    TWavePlayer* WavePlayer1;
    TWavePlayer* WavePlayer2;

    // Set when the click for the current press of Surge has sounded.
    bool ClickSounded = false;
    // The effect templates, loaded once as the window is created.
    TSurgeList SurgeList;
    // The dice of every command, with the cues that reach the two players.
    TRollContext Dice;

    // The four lines on show (held as built; the labels show them).
    const SurgeSheet& Sheet() const { return SheetOnShow; }
    void SetSheet(const SurgeSheet& sheet);

    // Handlers.  None of them looks at the sender.
    void FormCreate(QObject* sender);
    void SpeedButton4Click(QObject* sender); // Surge
    void SpeedButton2Click(QObject* sender); // Exit
    void SpeedButton3Click(QObject* sender); // Dweomer
    void SpeedButton1Click(QObject* sender); // Copy
    void SpeedButton4MouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint at);
    void SpeedButton4MouseMove(QObject* sender, Qt::KeyboardModifiers shift, QPoint at);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Runs a command on the sheet; the lines written stay on show even when
    // it fails part way.
    void Command(void (TMain::*handler)(QObject*), QObject* sender);
    void ShowSheet();

    SurgeSheet SheetOnShow;
    std::string EffectsPath;
};

// The one main window, set before its FormCreate runs.
extern TMain* Main;
