#include "WavePlay.h"

#include "SndPlaySound.h"

TWavePlayer::TWavePlayer(QObject* owner) : QObject(owner) {}

TWavePlayer::~TWavePlayer()
{
    Stop();
    // Sound goes with the members, then the QObject base.
}

unsigned TWavePlayer::FlagWord() const
{
    unsigned flags = SND_MEMORY;
    if (!StopOthers)
        flags |= SND_NOSTOP;
    flags |= WaitToStop ? SND_SYNC : SND_ASYNC;
    if (Loop)
        flags |= SND_LOOP;
    return flags;
}

void TWavePlayer::Play()
{
    Stop();
    if (Sound.isEmpty())
        return;
    // The sound call copies the samples, so Sound may change while it plays.
    const bool played = SndPlaySound(Sound.constData(), static_cast<std::size_t>(Sound.size()), FlagWord());
    Active = played && Loop;
}

void TWavePlayer::Stop()
{
    Active = false;
    SndPlaySound(nullptr, 0, SND_MEMORY);
}

void TWavePlayer::LoadData(const QByteArray& data)
{
    Sound = data;
}

void TWavePlayer::SetActive(bool value)
{
    if (value == Active)
        return;
    if (value)
        Play();
    else
        Stop();
}
