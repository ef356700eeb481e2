// The sound system with no audio to play on: no usable SDL, no such driver,
// or a device that will not open.  Each way fails alike, so one check serves
// them all.
#pragma once

#include "SndPlaySound.h"
#include "WavePlay.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>

namespace soundtest {

inline double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every kind of play fails at once; stopping succeeds; there is no device
// to describe.
inline void ExpectEveryPlayFailsAtOnce(const QByteArray& roar)
{
    for (unsigned flags : {SND_ASYNC, SND_SYNC, SND_ASYNC | SND_LOOP, SND_SYNC | SND_NOSTOP}) {
        SCOPED_TRACE(flags);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(SndPlaySound(roar.constData(), static_cast<std::size_t>(roar.size()), SND_MEMORY | flags));
        EXPECT_LT(SecondsSince(start), 1.0);
    }
    EXPECT_TRUE(SndPlaySound(nullptr, 0, SND_MEMORY)) << "stopping always succeeds";
    SndDeviceFormat format;
    EXPECT_FALSE(SndGetDeviceFormat(format));
}

// A player never becomes active and never holds its caller.
inline void ExpectPlayerStaysInactive(const QByteArray& roar)
{
    TWavePlayer player(nullptr);
    player.LoadData(roar);
    player.SetLoop(true);
    player.Play();
    EXPECT_FALSE(player.GetActive());
    player.SetActive(true);
    EXPECT_FALSE(player.GetActive());

    player.SetLoop(false);
    player.SetWaitToStop(true);
    const auto start = std::chrono::steady_clock::now();
    player.Play();
    EXPECT_LT(SecondsSince(start), 1.0) << "no wait for a sound that never started";
    player.Stop();
}

} // namespace soundtest
