// The system sound call on SDL2 audio.
//
// One device, opened on the first play, runs while sounds come; its callback
// copies the current sound (already converted to the device's format) and pads
// with silence.  Everything the callback reads lives in `TVoice` and is only
// touched under SDL_LockAudioDevice.  The public calls are serialised by one
// mutex, so "is anything playing?" and "replace it" happen as one step.
//
// A device that has played nothing for a while is closed by a small watcher
// thread and opened again by the next play (which takes a millisecond or two):
// an open device keeps the sound server busy with its silence.
//
// SDL itself is opened by the first call that needs it (SdlLibrary.h), and
// every SDL call goes through its table.
#include "SndPlaySound.h"

#include "SdlLibrary.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Buffers the device must have asked for after the last sample went out before
// a synchronous play counts the sound as heard: one carries the sound's tail,
// the next shows the device has moved past it.
constexpr unsigned DrainBuffers = 2;

// The device's buffer, in frames: SDL wants a power of two; at 22050 Hz this
// is 128 frames, under 6 ms.  An open device runs all the time, so a new sound
// waits behind the silence already handed over: about one buffer in SDL and
// one in the sound server.  Small buffers keep a press and its click together
// (a sound server such as PulseAudio takes the buffer size as its latency).
constexpr int MaxBufferFrames = 512;
constexpr double MaxBufferSeconds = 0.006;

// Set by SndInterrupt(), perhaps from a signal handler, so it must be a plain
// lock-free flag that needs no initialising at run time.
std::atomic<bool> Interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

struct TVoice {
    std::vector<Uint8> Pcm;   // the sound, in the device's format
    std::size_t Pos = 0;      // next byte to hand to the device
    bool Loop = false;        // at the end, start again from the first byte
    bool Playing = false;     // samples are still to be handed over
    unsigned IdleBuffers = 0; // buffers filled since the last sample went out
    std::uint64_t Serial = 0; // which play this is; changes on every play and stop
    Uint8 Silence = 0;        // the byte value of silence in the device's format
};

// How long a device may play nothing but silence before it is closed, and how
// often the watcher looks.
constexpr double IdleCloseSeconds = 2.0;
constexpr std::chrono::milliseconds IdleLook{250};

struct TState {
    std::mutex Api;
    std::thread Watcher;              // closes an idle device; runs while the subsystem is held
    std::condition_variable Wake;     // with `Api`: tells the watcher to stop
    bool StopWatcher = false;         // set under `Api` to end the watcher
    const TSdlLibrary* Sdl = nullptr; // SDL, once opened; never closed
    bool Subsystem = false;           // we hold a reference on SDL's audio subsystem
    bool Failed = false;              // init or open failed: fail fast until SndShutdown
    SDL_AudioDeviceID Device = 0;     // 0 while no device is open
    SDL_AudioSpec Spec{};             // what the device really runs at
    std::uint64_t LastSerial = 0;     // the serial of the latest play or stop
    TVoice Voice;
};

// Never destroyed: the audio thread may still be running while a program that
// forgot SndShutdown() is tearing down its statics.
TState& State()
{
    static TState* s = new TState;
    return *s;
}

void SDLCALL Fill(void* userdata, Uint8* out, int len)
{
    TVoice& v = *static_cast<TVoice*>(userdata);
    const std::size_t want = static_cast<std::size_t>(len);
    std::size_t done = 0;
    if (Interrupted.load(std::memory_order_relaxed))
        v.Playing = false;
    const bool wasPlaying = v.Playing;
    while (v.Playing && done < want) {
        const std::size_t n = std::min(want - done, v.Pcm.size() - v.Pos);
        std::memcpy(out + done, v.Pcm.data() + v.Pos, n);
        done += n;
        v.Pos += n;
        if (v.Pos >= v.Pcm.size()) {
            v.Pos = 0;
            v.Playing = v.Loop;
        }
    }
    std::memset(out + done, v.Silence, want - done);
    if (wasPlaying)
        v.IdleBuffers = 0;
    else if (v.IdleBuffers < UINT_MAX)
        ++v.IdleBuffers;
}

// The largest power of two that keeps one buffer within MaxBufferSeconds.
Uint16 BufferFramesFor(int frequency)
{
    int frames = MaxBufferFrames;
    while (frames > 64 && frames > frequency * MaxBufferSeconds)
        frames /= 2;
    return static_cast<Uint16>(frames);
}

void CloseDevice(TState& s)
{
    if (s.Device != 0) {
        s.Sdl->CloseAudioDevice(s.Device); // joins the audio thread
        s.Device = 0;
    }
    s.Voice = TVoice{};
    s.Spec = SDL_AudioSpec{};
}

// The watcher: closes the device once it has handed out nothing but silence
// for IdleCloseSeconds.  It closes under the Api lock, so no play can reach
// the voice meanwhile (a close takes about two buffers, some 12 ms).
void Watch(TState& s)
{
    std::unique_lock lock(s.Api);
    while (!s.StopWatcher) {
        s.Wake.wait_for(lock, IdleLook);
        if (s.StopWatcher || s.Device == 0 || s.Spec.samples == 0)
            continue;
        const double idleFor = IdleCloseSeconds * s.Spec.freq / s.Spec.samples;
        s.Sdl->LockAudioDevice(s.Device);
        const bool idle = !s.Voice.Playing && s.Voice.IdleBuffers >= idleFor;
        s.Sdl->UnlockAudioDevice(s.Device);
        if (idle)
            CloseDevice(s);
    }
}

// Opens SDL if it is not yet open.  A missing or unusable library counts as
// no audio output, like a failed init.
bool EnsureLibrary(TState& s)
{
    if (s.Sdl == nullptr)
        s.Sdl = OpenSdlLibrary();
    if (s.Sdl == nullptr)
        s.Failed = true;
    return s.Sdl != nullptr;
}

bool EnsureSubsystem(TState& s)
{
    if (s.Subsystem)
        return true;
    s.Sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // else SDL takes SIGINT and SIGTERM
    if (s.Sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
        s.Failed = true;
        return false;
    }
    s.Subsystem = true;
    return true;
}

// Opens the device, asking for the format of the first sound played: all of
// this program's sounds share one format, so usually no conversion is needed
// at all.  Whatever the hardware prefers is accepted and converted to.
bool EnsureDevice(TState& s, const SDL_AudioSpec& like)
{
    if (s.Device != 0) {
        if (s.Sdl->GetAudioDeviceStatus(s.Device) != SDL_AUDIO_STOPPED)
            return true;
        CloseDevice(s); // the device went away (unplugged): try to open one again
    }
    SDL_AudioSpec want{};
    want.freq = like.freq;
    want.format = like.format;
    want.channels = like.channels;
    want.samples = BufferFramesFor(like.freq);
    want.callback = Fill;
    want.userdata = &s.Voice;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id = s.Sdl->OpenAudioDevice(
        nullptr, 0, &want, &have,
        SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (id == 0) {
        s.Failed = true;
        return false;
    }
    s.Device = id;
    s.Spec = have;
    s.Voice = TVoice{};
    s.Voice.Silence = have.silence;
    s.Sdl->PauseAudioDevice(id, 0);
    if (!s.Watcher.joinable()) {
        s.StopWatcher = false;
        s.Watcher = std::thread(Watch, std::ref(s)); // may throw: the caller fails the play
    }
    return true;
}

bool IsPlaying(TState& s)
{
    if (s.Device == 0)
        return false;
    s.Sdl->LockAudioDevice(s.Device);
    const bool playing = s.Voice.Playing;
    s.Sdl->UnlockAudioDevice(s.Device);
    return playing;
}

// Puts `pcm` in place of whatever plays (an empty one just stops it) and
// returns the new play's serial.  The old samples are freed by the caller's
// vector, outside the device lock.
std::uint64_t Replace(TState& s, std::vector<Uint8>& pcm, bool loop)
{
    const std::uint64_t serial = ++s.LastSerial;
    if (s.Device == 0)
        return serial;
    s.Sdl->LockAudioDevice(s.Device);
    s.Voice.Pcm.swap(pcm);
    s.Voice.Pos = 0;
    s.Voice.Loop = loop;
    s.Voice.Playing = !s.Voice.Pcm.empty();
    s.Voice.IdleBuffers = s.Voice.Playing ? 0 : DrainBuffers;
    s.Voice.Serial = serial;
    s.Sdl->UnlockAudioDevice(s.Device);
    return serial;
}

// Loads a WAVE image (or file) and converts it to the device's format.
// Returns false if it cannot be read or converted.
struct TLoaded {
    const TSdlLibrary& Sdl;
    SDL_AudioSpec Spec{};
    Uint8* Buf = nullptr;
    Uint32 Len = 0;
    ~TLoaded() { Sdl.FreeWAV(Buf); }
};

bool Load(const void* image, std::size_t size, TLoaded& out)
{
    const TSdlLibrary& sdl = out.Sdl;
    if (size == 0 || size > static_cast<std::size_t>(INT_MAX))
        return false;
    SDL_RWops* rw = sdl.RWFromConstMem(image, static_cast<int>(size));
    if (rw == nullptr)
        return false;
    return sdl.LoadWAV_RW(rw, 1, &out.Spec, &out.Buf, &out.Len) != nullptr;
}

bool Convert(const TLoaded& in, const SDL_AudioSpec& to, std::vector<Uint8>& pcm)
{
    const TSdlLibrary& sdl = in.Sdl;
    const std::size_t frameBytes = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(to.format) / 8) * to.channels;
    if (in.Spec.format == to.format && in.Spec.channels == to.channels && in.Spec.freq == to.freq) {
        pcm.assign(in.Buf, in.Buf + in.Len);
    } else {
        SDL_AudioStream* stream =
            sdl.NewAudioStream(in.Spec.format, in.Spec.channels, in.Spec.freq, to.format, to.channels, to.freq);
        if (stream == nullptr)
            return false;
        bool ok =
            sdl.AudioStreamPut(stream, in.Buf, static_cast<int>(in.Len)) == 0 && sdl.AudioStreamFlush(stream) == 0;
        if (ok) {
            pcm.resize(static_cast<std::size_t>(sdl.AudioStreamAvailable(stream)));
            const int got = pcm.empty() ? 0 : sdl.AudioStreamGet(stream, pcm.data(), static_cast<int>(pcm.size()));
            ok = got >= 0;
            if (ok)
                pcm.resize(static_cast<std::size_t>(got));
        }
        sdl.FreeAudioStream(stream);
        if (!ok)
            return false;
    }
    pcm.resize(pcm.size() - pcm.size() % frameBytes);
    return true;
}

// Holds the caller until the play `serial` has been heard to its end, has been
// replaced or stopped, or the device stalls past a bound generous for the
// sound's length.  Returns false only if the bound ran out, the device died or
// SndInterrupt() cut the wait short.
bool WaitForEnd(std::uint64_t serial, std::size_t bytes)
{
    using Clock = std::chrono::steady_clock;
    TState& s = State();
    std::chrono::milliseconds bound{1000};
    {
        std::lock_guard lock(s.Api);
        if (s.Device == 0)
            return true;
        const std::size_t frameBytes = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(s.Spec.format) / 8) * s.Spec.channels;
        const double seconds =
            static_cast<double>(bytes / frameBytes + (DrainBuffers + 1) * s.Spec.samples) / s.Spec.freq;
        bound += std::chrono::milliseconds(static_cast<long long>(seconds * 1500.0)); // 1.5 x its length
    }
    const Clock::time_point deadline = Clock::now() + bound;
    for (;;) {
        {
            std::lock_guard lock(s.Api);
            if (s.Device == 0)
                return true; // shut down meanwhile
            if (s.Sdl->GetAudioDeviceStatus(s.Device) == SDL_AUDIO_STOPPED)
                return false; // the device went away under us
            s.Sdl->LockAudioDevice(s.Device);
            const TVoice& v = s.Voice;
            const bool over = v.Serial != serial || (!v.Playing && v.IdleBuffers >= DrainBuffers);
            s.Sdl->UnlockAudioDevice(s.Device);
            const bool cut = Interrupted.load();
            if (over && !cut)
                return true;
            if (cut || Clock::now() >= deadline) {
                std::vector<Uint8> none;
                Replace(s, none, false); // interrupted, or a stuck device: give up on this sound
                return false;
            }
        }
        s.Sdl->Delay(2);
    }
}

bool Play(const void* image, std::size_t size, unsigned flags)
{
    TState& s = State();
    const bool loop = (flags & SND_LOOP) != 0;
    const bool wait = (flags & SND_ASYNC) == 0 && !loop; // a loop never ends: never wait for one
    std::uint64_t serial = 0;
    std::size_t bytes = 0;
    {
        std::lock_guard lock(s.Api);
        std::vector<Uint8> pcm;
        if (image == nullptr) {
            Replace(s, pcm, false);
            return true;
        }
        if ((flags & SND_MEMORY) == 0 || s.Failed || Interrupted.load())
            return false;
        if ((flags & SND_NOSTOP) != 0 && IsPlaying(s))
            return false;
        if (!EnsureLibrary(s) || !EnsureSubsystem(s))
            return false;
        TLoaded wav{*s.Sdl};
        if (!Load(image, size, wav))
            return false;
        if (!EnsureDevice(s, wav.Spec))
            return false;
        if (!Convert(wav, s.Spec, pcm) || pcm.empty())
            return false; // unconvertible, or a header with no samples behind it
        bytes = pcm.size();
        serial = Replace(s, pcm, loop);
    }
    return wait ? WaitForEnd(serial, bytes) : true;
}

} // namespace

bool SndPlaySound(const void* image, std::size_t size, unsigned flags) noexcept
{
    try {
        return Play(image, size, flags);
    } catch (...) {
        return false; // out of memory, or a mutex refused: nothing played
    }
}

bool SndPrepare() noexcept
{
    try {
        TState& s = State();
        std::lock_guard lock(s.Api);
        return s.Sdl != nullptr || (!s.Failed && EnsureLibrary(s));
    } catch (...) {
        return false;
    }
}

void SndShutdown() noexcept
{
    try {
        TState& s = State();
        {
            std::lock_guard lock(s.Api);
            s.StopWatcher = true;
        }
        s.Wake.notify_all();
        if (s.Watcher.joinable())
            s.Watcher.join();
        std::lock_guard lock(s.Api);
        s.StopWatcher = false;
        CloseDevice(s);
        if (s.Subsystem) {
            s.Sdl->QuitSubSystem(SDL_INIT_AUDIO);
            s.Subsystem = false;
        }
        s.Failed = false;
        Interrupted.store(false);
        ++s.LastSerial;
    } catch (...) {
    }
}

void SndInterrupt() noexcept
{
    Interrupted.store(true);
}

bool SndGetDeviceFormat(SndDeviceFormat& out) noexcept
{
    try {
        TState& s = State();
        std::lock_guard lock(s.Api);
        if (s.Device == 0)
            return false;
        out.frequency = s.Spec.freq;
        out.format = s.Spec.format;
        out.channels = s.Spec.channels;
        out.bufferFrames = s.Spec.samples;
        return true;
    } catch (...) {
        return false;
    }
}
