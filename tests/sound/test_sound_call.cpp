// The system sound call against SDL's disk audio driver, which records every
// byte the device is fed, and against no usable device at all.
#include "WavePlay.h"

#include "sound_support.h"

#include <thread>

using namespace soundtest;
using namespace std::chrono_literals;

namespace {

constexpr std::size_t npos = std::string::npos;

// How many bytes from `at` on match the start of `sound`.
std::size_t MatchLength(const Bytes& file, std::size_t at, const Bytes& sound)
{
    std::size_t n = 0;
    while (at + n < file.size() && n < sound.size() && file[at + n] == sound[n])
        ++n;
    return n;
}

Bytes Head(const Bytes& b, std::size_t n)
{
    return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(n, b.size())));
}

// The bytes of `frames` frames, and of one device buffer, on the open device.
std::size_t FrameBytes(const SndDeviceFormat& f)
{
    return static_cast<std::size_t>(SDL_AUDIO_BITSIZE(f.format) / 8 * f.channels);
}
std::size_t BufferBytes(const SndDeviceFormat& f)
{
    return static_cast<std::size_t>(f.bufferFrames) * FrameBytes(f);
}

} // namespace

class SoundCall : public DiskAudio {
protected:
    // The recording holds the start of the roar, cut short, and silence after
    // it; `at` is where the roar starts, `heard` how much of it was played.
    void ExpectRoarCutThenSilence(std::size_t& at, std::size_t& heard)
    {
        const Bytes file = Recorded();
        const Bytes roar = Expected(Roar());
        at = Find(file, Head(roar, 2048));
        ASSERT_NE(at, npos);
        heard = MatchLength(file, at, roar);
        EXPECT_LT(heard, roar.size()) << "the roar was cut";
        EXPECT_TRUE(AllAre(file, at + heard, file.size(), Silence())) << "and nothing played after it";
    }
};

TEST_F(SoundCall, ClickReachesTheDeviceSampleForSample)
{
    ASSERT_TRUE(Play(Click(), SND_SYNC));
    const Bytes file = Recorded();
    const Bytes click = Expected(Click());
    ASSERT_FALSE(click.empty());

    const std::size_t at = Find(file, click);
    ASSERT_NE(at, npos) << "the click never reached the device whole";
    EXPECT_TRUE(AllAre(file, 0, at, Silence())) << "only silence before it";
    EXPECT_TRUE(AllAre(file, at + click.size(), file.size(), Silence())) << "only silence after it";
    // A synchronous play returns once the device has moved past the click's
    // last buffer: at least one more whole buffer went out after it.
    const std::size_t frameBytes = SDL_AUDIO_BITSIZE(format_.format) / 8 * format_.channels;
    EXPECT_GE(file.size() - (at + click.size()), format_.bufferFrames * frameBytes)
        << "the synchronous play returned before the click was played out";

    // Small buffers: a sound waits behind about two of them (SDL's and the
    // sound server's), so a click starts within about 12 ms of the call.
    EXPECT_LE(format_.bufferFrames, 512);
    EXPECT_LE(double(format_.bufferFrames) / format_.frequency, 0.006);
}

TEST_F(SoundCall, PlaysOnlyFromMemory)
{
    EXPECT_FALSE(SndPlaySound(Click().constData(), static_cast<std::size_t>(Click().size()), SND_SYNC))
        << "without SND_MEMORY";
    EXPECT_TRUE(Play(Click(), SND_SYNC)) << "the sound system works on";
}

TEST_F(SoundCall, SynchronousRoarHoldsTheCallerForItsLength)
{
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Play(Roar(), SND_SYNC));
    const double took = SecondsSince(start);
    EXPECT_GE(took, 2.5);
    EXPECT_LT(took, 10.0);
    const Bytes file = Recorded();
    EXPECT_NE(Find(file, Expected(Roar())), npos) << "the whole roar, unbroken";
}

TEST_F(SoundCall, AsynchronousPlayReturnsAtOnce)
{
    ASSERT_TRUE(Play(Roar(), SND_ASYNC));
    EXPECT_TRUE(SomethingPlays()) << "the call returned while the roar plays";
}

TEST_F(SoundCall, RoarCutsAClickShort)
{
    ASSERT_TRUE(Play(Click(), SND_ASYNC));
    ASSERT_TRUE(Play(Roar(), SND_SYNC));
    const Bytes file = Recorded();
    const Bytes click = Expected(Click()), roar = Expected(Roar());

    const std::size_t r = Find(file, roar);
    ASSERT_NE(r, npos) << "the roar played whole";
    // Before it: silence, then at most a beginning of the click, ending where the roar begins.
    const std::size_t c = Find(Head(file, r), Head(click, 64));
    if (c != npos) {
        EXPECT_LT(r - c, click.size()) << "the click was not cut short";
        EXPECT_EQ(MatchLength(file, c, click), r - c);
        EXPECT_TRUE(AllAre(file, 0, c, Silence()));
    } else {
        EXPECT_TRUE(AllAre(file, 0, r, Silence()));
    }
    EXPECT_EQ(Find(file, Head(click, 64), r), npos) << "the click did not come back";
}

TEST_F(SoundCall, LoopRepeatsUntilStopped)
{
    ASSERT_TRUE(Play(Click(), SND_ASYNC | SND_LOOP));
    ASSERT_TRUE(SndGetDeviceFormat(format_));
    // The device's first buffers, then four rounds, before the stop.
    WaitUntilFed(2 * BufferBytes(format_) + 4 * Expected(Click()).size());
    EXPECT_TRUE(StopSound());
    WaitUntilFedMore();
    const Bytes file = Recorded();
    const Bytes click = Expected(Click());

    const std::size_t at = Find(file, click);
    ASSERT_NE(at, npos);
    EXPECT_TRUE(AllAre(file, 0, at, Silence()));
    std::size_t pos = at, rounds = 0;
    while (MatchLength(file, pos, click) == click.size()) {
        pos += click.size();
        ++rounds;
    }
    EXPECT_GE(rounds, 3u) << "back to back, with no gap";
    pos += MatchLength(file, pos, click); // the round the stop cut
    EXPECT_TRUE(AllAre(file, pos, file.size(), Silence())) << "nothing after the stop";
    EXPECT_GT(file.size(), pos) << "the device ran on, silent";
}

// An open device keeps the sound server busy, so one that has played nothing
// for two seconds is closed; the next play opens it again.  A long sound keeps
// it open to its end.
TEST_F(SoundCall, IdleDeviceClosesAndTheNextPlayReopensIt)
{
    ASSERT_TRUE(Play(Roar(), SND_ASYNC)); // about three seconds
    const auto start = std::chrono::steady_clock::now();
    SndDeviceFormat format;
    while (SecondsSince(start) < 2.7) {
        ASSERT_TRUE(SndGetDeviceFormat(format)) << "closed while the roar played, at " << SecondsSince(start) << " s";
        std::this_thread::sleep_for(50ms);
    }
    while (SndGetDeviceFormat(format) && SecondsSince(start) < 30)
        std::this_thread::sleep_for(50ms);
    const double closedAt = SecondsSince(start);
    ASSERT_LT(closedAt, 30) << "the idle device was never closed";
    EXPECT_GE(closedAt, 4.2) << "closed before about two seconds of silence had passed";

    ASSERT_TRUE(Play(Click(), SND_SYNC));
    const Bytes file = Recorded(); // the reopened device's file holds only what came after
    const Bytes click = Expected(Click());
    ASSERT_FALSE(click.empty());
    const std::size_t at = Find(file, click);
    ASSERT_NE(at, npos) << "the click after the reopening never reached the device whole";
    EXPECT_TRUE(AllAre(file, 0, at, Silence()));
}

TEST_F(SoundCall, StopSilences)
{
    ASSERT_TRUE(Play(Roar(), SND_ASYNC));
    ASSERT_TRUE(SndGetDeviceFormat(format_));
    WaitUntilFed(2 * BufferBytes(format_) + 2048); // the first 2048 bytes of the roar, at least
    EXPECT_TRUE(StopSound());
    EXPECT_FALSE(SomethingPlays());
    WaitUntilFedMore();
    std::size_t at = 0, heard = 0;
    ASSERT_NO_FATAL_FAILURE(ExpectRoarCutThenSilence(at, heard));
    EXPECT_GT(Recorded().size(), at + heard);
}

TEST_F(SoundCall, StoppingWhenNothingPlaysSucceeds)
{
    EXPECT_TRUE(StopSound()); // before the device was ever opened
    ASSERT_TRUE(Play(Click(), SND_SYNC));
    EXPECT_TRUE(StopSound());
    EXPECT_TRUE(StopSound());
}

TEST_F(SoundCall, NoStopLeavesThePlayingSoundAndFails)
{
    ASSERT_TRUE(Play(Roar(), SND_ASYNC));
    EXPECT_FALSE(Play(Click(), SND_ASYNC | SND_NOSTOP));
    // Keep knocking until the roar is over: every refusal must leave it alone,
    // and the first knock after it is let in.
    const auto start = std::chrono::steady_clock::now();
    int refused = 0;
    while (!Play(Click(), SND_SYNC | SND_NOSTOP) && SecondsSince(start) < 30.0) {
        ++refused;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_GT(refused, 10);
    const Bytes file = Recorded();
    const Bytes roar = Expected(Roar()), click = Expected(Click());

    const std::size_t r = Find(file, roar);
    ASSERT_NE(r, npos) << "the roar played whole";
    EXPECT_TRUE(AllAre(file, 0, r, Silence()));
    const std::size_t c = Find(file, click, r + roar.size());
    ASSERT_NE(c, npos) << "the click played after the roar";
    EXPECT_TRUE(AllAre(file, r + roar.size(), c, Silence()));
    EXPECT_EQ(Find(file, Head(click, 64)), c) << "the click played once";
}

// A program on its way out interrupts the sound layer, perhaps from a signal
// handler while its one thread waits for a roar.
TEST_F(SoundCall, InterruptEndsAWaitedForSoundAndRefusesPlaysUntilShutdown)
{
    std::thread handler([this] {
        WaitUntilFed(8192); // well into the roar
        SndInterrupt();
    });
    EXPECT_FALSE(Play(Roar(), SND_SYNC)) << "the wait ended, the roar unfinished";
    handler.join();
    EXPECT_FALSE(Play(Click(), SND_ASYNC));
    EXPECT_FALSE(Play(Click(), SND_SYNC));
    EXPECT_FALSE(Play(Click(), SND_ASYNC | SND_LOOP));
    EXPECT_TRUE(StopSound()) << "stopping still succeeds";
    std::size_t at = 0, heard = 0;
    ASSERT_NO_FATAL_FAILURE(ExpectRoarCutThenSilence(at, heard));

    EXPECT_TRUE(Play(Click(), SND_SYNC)) << "after SndShutdown the sound plays again";
}

TEST_F(SoundCall, InterruptSilencesALoopNobodyWaitsFor)
{
    ASSERT_TRUE(Play(Click(), SND_ASYNC | SND_LOOP));
    WaitUntilFed(8192);
    SndInterrupt();
    WaitUntilFedMore();
    const Bytes file = Recorded();
    const Bytes click = Expected(Click());
    ASSERT_NE(Find(file, click), npos) << "the loop played";
    ASSERT_GT(file.size(), 4096u);
    EXPECT_TRUE(AllAre(file, file.size() - 4096, file.size(), Silence())) << "and went silent";
}

TEST_F(SoundCall, UnreadableImagesFailAndLeaveTheSoundSystemWorking)
{
    const QByteArray noise(500, '\x5a');
    const QByteArray notWave("RIFF\x10\x00\x00\x00JUNKjunkjunkjunk", 24);
    const struct {
        const char* what;
        const void* data;
        std::size_t size;
    } cases[] = {
        {"noise", noise.constData(), static_cast<std::size_t>(noise.size())},
        {"a RIFF that is not a WAVE", notWave.constData(), static_cast<std::size_t>(notWave.size())},
        {"the header alone", Click().constData(), 44},
        {"a cut-off header", Click().constData(), 20},
        {"no bytes", Click().constData(), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(SndPlaySound(c.data, c.size, SND_MEMORY | SND_SYNC));
        EXPECT_LT(SecondsSince(start), 1.0);
    }
    EXPECT_TRUE(Play(Click(), SND_SYNC)) << "a bad image does not put the device out of action";
}

TEST_F(SoundCall, ACutOffImagePlaysWhatItHolds)
{
    const QByteArray cut = Click().left(44 + 600); // the header still claims 1258 samples
    EXPECT_TRUE(Play(cut, SND_SYNC));
    const Bytes file = Recorded();
    const Bytes held = Expected(cut);
    ASSERT_FALSE(held.empty());
    EXPECT_LT(held.size(), Expected(Click()).size());
    const std::size_t at = Find(file, held);
    ASSERT_NE(at, npos);
    EXPECT_TRUE(AllAre(file, at + held.size(), file.size(), Silence()));
}

// No usable audio device: SDL has no such driver, or the device cannot be
// opened (the disk driver's file cannot be created).
struct NoDeviceCase {
    const char* what;
    const char* driver;
    const char* file; // under the build folder
};

void PrintTo(const NoDeviceCase& c, std::ostream* os)
{
    *os << c.what;
}

class NoDevice : public ::testing::TestWithParam<NoDeviceCase> {
protected:
    void SetUp() override
    {
        SndShutdown();
        setenv("SDL_AUDIODRIVER", GetParam().driver, 1);
        setenv("SDL_DISKAUDIOFILE", (std::string(QUILLOVAR_TEST_OUT_DIR) + GetParam().file).c_str(), 1);
    }
    void TearDown() override { SndShutdown(); }
};

TEST_P(NoDevice, EveryPlayFailsAtOnce)
{
    ExpectEveryPlayFailsAtOnce(Roar());
}

TEST_P(NoDevice, PlayerStaysInactive)
{
    ExpectPlayerStaysInactive(Roar());
}

TEST_P(NoDevice, FailureIsRememberedUntilShutdown)
{
    EXPECT_FALSE(Play(Click(), SND_SYNC));
    // A working device appears, but the layer does not try again...
    const std::string file = TestFileName(".raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    EXPECT_FALSE(Play(Click(), SND_SYNC));
    // ...until it is shut down and starts afresh.
    SndShutdown();
    EXPECT_TRUE(Play(Click(), SND_SYNC));
    SndShutdown();
    std::remove(file.c_str());
}

INSTANTIATE_TEST_SUITE_P(Sound, NoDevice,
                         ::testing::Values(NoDeviceCase{"UnknownDriver", "quillovar-no-such-driver", "/unused.raw"},
                                           NoDeviceCase{"DeviceWontOpen", "disk", "/no-such-folder/out.raw"}),
                         [](const auto& info) { return std::string(info.param.what); });
