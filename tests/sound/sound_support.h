// Shared pieces of the sound tests: the committed sound files, and fixtures
// that put SDL's audio on a known footing.
//
// SDL's audio state belongs to the whole process, so every fixture starts and
// ends with SndShutdown() and chooses its audio driver itself before the first
// play.  The tests then run the same whether CTest starts one process per test
// or the executable runs them all.
#pragma once

#include "SndPlaySound.h"
#include "no_audio.h"

#include <QByteArray>
#include <QFile>

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace soundtest {

using Bytes = std::vector<unsigned char>;

inline QByteArray ReadResource(const char* name)
{
    QFile file(QStringLiteral(QUILLOVAR_RESOURCES_DIR "/") + QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline const QByteArray& Click()
{
    static const QByteArray bytes = ReadResource("click.wav");
    return bytes;
}

inline const QByteArray& Roar()
{
    static const QByteArray bytes = ReadResource("roar.wav");
    return bytes;
}

inline bool Play(const QByteArray& image, unsigned flags)
{
    return SndPlaySound(image.constData(), static_cast<std::size_t>(image.size()), SND_MEMORY | flags);
}

inline bool StopSound()
{
    return SndPlaySound(nullptr, 0, SND_MEMORY);
}

// True while a sound plays: only then is a NOSTOP play refused.  Leaves the
// sound system as it found it.  Meaningful only with a working device.
inline bool SomethingPlays()
{
    if (!Play(Roar(), SND_ASYNC | SND_NOSTOP))
        return true;
    StopSound();
    return false;
}

inline std::string TestFileName(const char* ext)
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/')
            c = '_';
    return std::string(QUILLOVAR_TEST_OUT_DIR) + "/" + name + "." + std::to_string(getpid()) + ext;
}

// The silence byte SDL fills a device of this format with.
inline unsigned char SilenceOf(std::uint16_t format)
{
    return format == AUDIO_U8 || format == AUDIO_U16LSB || format == AUDIO_U16MSB ? 0x80 : 0x00;
}

// Where `needle` first occurs in `hay` at or after `from`; npos if nowhere.
inline std::size_t Find(const Bytes& hay, const Bytes& needle, std::size_t from = 0)
{
    if (from > hay.size())
        return std::string::npos;
    const auto it =
        std::search(hay.begin() + static_cast<std::ptrdiff_t>(from), hay.end(), needle.begin(), needle.end());
    return it == hay.end() ? std::string::npos : static_cast<std::size_t>(it - hay.begin());
}

inline bool AllAre(const Bytes& b, std::size_t from, std::size_t to, unsigned char value)
{
    for (std::size_t i = from; i < to; ++i)
        if (b[i] != value)
            return false;
    return true;
}

// A process whose audio goes to a file through SDL's disk driver.  The driver
// writes exactly the bytes the device is fed, in the device's format, with
// silence for the buffers when nothing plays, and takes real time doing it.
class DiskAudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        SndShutdown();
        path_ = TestFileName(".raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
        unsetenv("SDL_DISKAUDIODELAY"); // keep the driver's real-time pace
    }

    void TearDown() override
    {
        SndShutdown();
        if (!HasFailure())
            std::remove(path_.c_str());
    }

    // How many bytes the device has been fed at least: the driver writes its
    // file through a buffer, so the file lags behind by up to that buffer.
    std::uintmax_t FedAtLeast() const
    {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path_, error);
        return error ? 0 : size;
    }

    // Waits, on the device's own pace rather than a fixed time, until it has
    // been fed at least `bytes` bytes.  The bound is for a device that has
    // stopped; a loaded machine is far inside it.
    void WaitUntilFed(std::uintmax_t bytes)
    {
        const auto start = std::chrono::steady_clock::now();
        while (FedAtLeast() < bytes) {
            if (SecondsSince(start) > 30.0) {
                ADD_FAILURE() << "the device took no more than " << FedAtLeast() << " of " << bytes << " bytes in 30 s";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Waits until the device has surely been fed more after this call: the
    // file grows by more than the driver's buffer (a few KiB) holds.
    void WaitUntilFedMore() { WaitUntilFed(FedAtLeast() + kWriteSlack); }
    static constexpr std::uintmax_t kWriteSlack = 16384;

    // Closes the device (which flushes the file) and returns all it was fed.
    Bytes Recorded()
    {
        SndDeviceFormat format;
        if (SndGetDeviceFormat(format))
            format_ = format;
        SndShutdown();
        std::ifstream in(path_, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The samples of a WAVE image as the recorded device receives them:
    // converted by SDL to the device's format (a plain copy if it matches).
    Bytes Expected(const QByteArray& image) const
    {
        SDL_AudioSpec spec{};
        Uint8* buf = nullptr;
        Uint32 len = 0;
        if (SDL_LoadWAV_RW(SDL_RWFromConstMem(image.constData(), static_cast<int>(image.size())), 1, &spec, &buf,
                           &len) == nullptr) {
            ADD_FAILURE() << "SDL cannot read the sound: " << SDL_GetError();
            return {};
        }
        Bytes out(buf, buf + len);
        if (spec.format != format_.format || spec.channels != format_.channels || spec.freq != format_.frequency) {
            SDL_AudioStream* stream = SDL_NewAudioStream(spec.format, spec.channels, spec.freq, format_.format,
                                                         static_cast<Uint8>(format_.channels), format_.frequency);
            SDL_AudioStreamPut(stream, buf, static_cast<int>(len));
            SDL_AudioStreamFlush(stream);
            out.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)));
            out.resize(static_cast<std::size_t>(SDL_AudioStreamGet(stream, out.data(), static_cast<int>(out.size()))));
            SDL_FreeAudioStream(stream);
        }
        SDL_FreeWAV(buf);
        return out;
    }

    unsigned char Silence() const { return SilenceOf(format_.format); }

    std::string path_;
    SndDeviceFormat format_;
};

} // namespace soundtest
