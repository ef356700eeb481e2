// TWavePlayer: a non-visual component that plays one WAVE sound held in memory.
//
// The owning window loads the sound's bytes (LoadData), sets the flags and
// calls Play().  All playing goes through the system sound call (SndPlaySound.h),
// so one sound plays at a time across all players.  A player never raises,
// prints or shows anything: when the system cannot play, Active stays false.
#pragma once

#include <QByteArray>
#include <QObject>

class TWavePlayer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Active READ GetActive WRITE SetActive)
    Q_PROPERTY(bool StopOthers READ GetStopOthers WRITE SetStopOthers)
    Q_PROPERTY(bool WaitToStop READ GetWaitToStop WRITE SetWaitToStop)
    Q_PROPERTY(bool Loop READ GetLoop WRITE SetLoop)
    Q_PROPERTY(QByteArray Sound READ GetSound WRITE LoadData)

public:
    explicit TWavePlayer(QObject* owner = nullptr);
    ~TWavePlayer() override;

    // Stops any sound, then plays Sound with the flags below (nothing more
    // if Sound is empty).  Active becomes true only for a looping sound that
    // really started.
    void Play();
    // Active becomes false and whatever sound is playing stops.
    void Stop();

    // The flag word Play() hands to the system sound call.
    unsigned FlagWord() const;

    // Replaces the sound with `data`: the complete image of a RIFF WAVE file.
    void LoadData(const QByteArray& data);
    const QByteArray& GetSound() const { return Sound; }

    bool GetActive() const { return Active; }
    // Same value: nothing; true: Play(); false: Stop().
    void SetActive(bool value);

    bool GetLoop() const { return Loop; }
    void SetLoop(bool value) { Loop = value; }
    bool GetStopOthers() const { return StopOthers; }
    void SetStopOthers(bool value) { StopOthers = value; }
    bool GetWaitToStop() const { return WaitToStop; }
    void SetWaitToStop(bool value) { WaitToStop = value; }

private:
    QByteArray Sound;        // the whole WAVE file, headers included
    bool Active = false;     // a looping sound started by Play() is playing
    bool Loop = false;       // repeat the sound until it is stopped
    bool StopOthers = false; // the sound may interrupt one already playing
    bool WaitToStop = false; // Play() returns only when the sound has ended
};
