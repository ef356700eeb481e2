// The sound system without a usable SDL: test_no_sdl runs with a stand-in
// libSDL2-2.0.so.0 (sdl_stub.c) first on the library path, which holds none
// of SDL's functions.  This executable does not link SDL itself, as the
// program does not, so the sound system's own look-up meets the stand-in.
// Everything must fail quietly and at once, as with no audio device.
#include "no_audio.h"

#include <QByteArray>
#include <QFile>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

QByteArray Roar()
{
    QFile file(QStringLiteral(QUILLOVAR_RESOURCES_DIR "/roar.wav"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using soundtest::ExpectEveryPlayFailsAtOnce;
using soundtest::ExpectPlayerStaysInactive;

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
    ExpectEveryPlayFailsAtOnce(Roar());
    SndInterrupt();
    SndShutdown();
    EXPECT_FALSE(SndPrepare()) << "a fresh start after shutdown looks again, and fails again";
}

TEST_F(NoSdl, PlayerStaysInactive)
{
    ExpectPlayerStaysInactive(Roar());
}

} // namespace
