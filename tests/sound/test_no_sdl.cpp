// The sound system without a usable SDL: test_no_sdl runs with a stand-in
// libSDL2-2.0.so.0 (sdl_stub.c) first on the library path, which holds none
// of SDL's functions.  This executable does not link SDL itself, as the
// program does not, so the sound system's own look-up meets the stand-in.
// Everything must fail quietly and at once, as with no audio device.
#include "WavePlay.h"
#include "sndplay.h"

#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <dlfcn.h>

namespace {

QByteArray Roar()
{
    QFile file(QStringLiteral(QUILLOVAR_RESOURCES_DIR "/roar.wav"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class NoSdl : public ::testing::Test {
protected:
    void SetUp() override
    {
        SndShutdown();
        // The stand-in is what the loader finds, or this test proves nothing.
        void* found = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(found, nullptr) << "the stand-in is not on the library path";
        EXPECT_EQ(::dlsym(found, "SDL_OpenAudioDevice"), nullptr) << "the real SDL was found";
        EXPECT_NE(::dlsym(found, "quillovar_not_sdl"), nullptr);
        ::dlclose(found);
        ASSERT_FALSE(Roar().isEmpty());
    }
    void TearDown() override { SndShutdown(); }
};

TEST_F(NoSdl, PrepareAndEveryPlayFailAtOnce)
{
    EXPECT_FALSE(SndPrepare());
    const QByteArray roar = Roar();
    for (unsigned flags : {SND_ASYNC, SND_SYNC, SND_ASYNC | SND_LOOP, SND_SYNC | SND_NOSTOP}) {
        SCOPED_TRACE(flags);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(SndPlaySound(roar.constData(), static_cast<std::size_t>(roar.size()), SND_MEMORY | flags));
        EXPECT_LT(SecondsSince(start), 1.0);
    }
    EXPECT_FALSE(SndPlaySound(QUILLOVAR_RESOURCES_DIR "/click.wav", 0, SND_ASYNC)) << "a file name fails alike";
    EXPECT_TRUE(SndPlaySound(nullptr, 0, SND_MEMORY)) << "stopping always succeeds";
    SndDeviceFormat format;
    EXPECT_FALSE(SndGetDeviceFormat(format));
    SndInterrupt();
    SndShutdown();
    EXPECT_FALSE(SndPrepare()) << "a fresh start after shutdown looks again, and fails again";
}

TEST_F(NoSdl, PlayerStaysInactive)
{
    TWavePlayer player(nullptr);
    player.LoadData(Roar());
    player.SetLoop(true);
    player.Play();
    EXPECT_FALSE(player.GetActive());
    player.SetLoop(false);
    player.SetWaitToStop(true);
    const auto start = std::chrono::steady_clock::now();
    player.Play();
    EXPECT_LT(SecondsSince(start), 1.0) << "no wait for a sound that never started";
    player.Stop();
}

} // namespace
