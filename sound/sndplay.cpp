// The system sound call on SDL2 audio.
//
// One device, opened on the first play, runs while sounds come; its callback
// copies the current sound (already converted to the device's format) and pads
// with silence.  Everything the callback reads lives in `Voice` and is only
// touched under SDL_LockAudioDevice.  The public calls are serialised by one
// mutex, so "is anything playing?" and "replace it" happen as one step.
//
// A device that has played nothing for a while is closed by a small watcher
// thread and opened again by the next play (which takes a millisecond or two):
// an open device keeps the sound server busy with its silence.
//
// SDL itself is opened by the first call that needs it (SdlLibrary.h), and
// every SDL call goes through its table.
#include "sndplay.h"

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
constexpr unsigned kDrainBuffers = 2;

// The device's buffer, in frames: SDL wants a power of two; at 22050 Hz this
// is 128 frames, under 6 ms.  An open device runs all the time, so a new sound
// waits behind the silence already handed over: about one buffer in SDL and
// one in the sound server.  Small buffers keep a press and its click together
// (a sound server such as PulseAudio takes the buffer size as its latency).
constexpr int kMaxBufferFrames = 512;
constexpr double kMaxBufferSeconds = 0.006;

// Set by SndInterrupt(), perhaps from a signal handler, so it must be a plain
// lock-free flag that needs no initialising at run time.
std::atomic<bool> interrupted{false};
static_assert(std::atomic<bool>::is_always_lock_free);

struct Voice {
    std::vector<Uint8> pcm;       // the sound, in the device's format
    std::size_t pos = 0;          // next byte to hand to the device
    bool loop = false;
    bool playing = false;         // samples are still to be handed over
    unsigned idleBuffers = 0;     // buffers filled since the last sample went out
    std::uint64_t serial = 0;     // which play this is; changes on every play and stop
    Uint8 silence = 0;
};

// How long a device may play nothing but silence before it is closed, and how
// often the watcher looks.
constexpr double kIdleCloseSeconds = 2.0;
constexpr std::chrono::milliseconds kIdleLook{250};

struct State {
    std::mutex api;
    std::thread watcher;          // closes an idle device; runs while the subsystem is held
    std::condition_variable wake; // with `api`: tells the watcher to stop
    bool stopWatcher = false;
    const SdlLibrary* sdl = nullptr;  // SDL, once opened; never closed
    bool subsystem = false;       // we hold a reference on SDL's audio subsystem
    bool failed = false;          // init or open failed: fail fast until SndShutdown
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};         // what the device really runs at
    std::uint64_t lastSerial = 0;
    Voice voice;
};

// Never destroyed: the audio thread may still be running while a program that
// forgot SndShutdown() is tearing down its statics.
State& state() {
    static State* s = new State;
    return *s;
}

void SDLCALL fill(void* userdata, Uint8* out, int len) {
    Voice& v = *static_cast<Voice*>(userdata);
    const std::size_t want = static_cast<std::size_t>(len);
    std::size_t done = 0;
    if (interrupted.load(std::memory_order_relaxed))
        v.playing = false;
    const bool wasPlaying = v.playing;
    while (v.playing && done < want) {
        const std::size_t n = std::min(want - done, v.pcm.size() - v.pos);
        std::memcpy(out + done, v.pcm.data() + v.pos, n);
        done += n;
        v.pos += n;
        if (v.pos >= v.pcm.size()) {
            v.pos = 0;
            v.playing = v.loop;
        }
    }
    std::memset(out + done, v.silence, want - done);
    if (wasPlaying)
        v.idleBuffers = 0;
    else if (v.idleBuffers < UINT_MAX)
        ++v.idleBuffers;
}

// The largest power of two that keeps one buffer within kMaxBufferSeconds.
Uint16 bufferFramesFor(int frequency) {
    int frames = kMaxBufferFrames;
    while (frames > 64 && frames > frequency * kMaxBufferSeconds)
        frames /= 2;
    return static_cast<Uint16>(frames);
}

void closeDevice(State& s) {
    if (s.device != 0) {
        s.sdl->CloseAudioDevice(s.device);  // joins the audio thread
        s.device = 0;
    }
    s.voice = Voice{};
    s.spec = SDL_AudioSpec{};
}

// The watcher: closes the device once it has handed out nothing but silence
// for kIdleCloseSeconds.  It closes under the api lock, so no play can reach
// the voice meanwhile (a close takes about two buffers, some 12 ms).
void watch(State& s) {
    std::unique_lock lock(s.api);
    while (!s.stopWatcher) {
        s.wake.wait_for(lock, kIdleLook);
        if (s.stopWatcher || s.device == 0 || s.spec.samples == 0)
            continue;
        const double idleFor = kIdleCloseSeconds * s.spec.freq / s.spec.samples;
        s.sdl->LockAudioDevice(s.device);
        const bool idle = !s.voice.playing && s.voice.idleBuffers >= idleFor;
        s.sdl->UnlockAudioDevice(s.device);
        if (idle)
            closeDevice(s);
    }
}

// Opens SDL if it is not yet open.  A missing or unusable library counts as
// no audio output, like a failed init.
bool ensureLibrary(State& s) {
    if (s.sdl == nullptr)
        s.sdl = openSdlLibrary();
    if (s.sdl == nullptr)
        s.failed = true;
    return s.sdl != nullptr;
}

bool ensureSubsystem(State& s) {
    if (s.subsystem)
        return true;
    s.sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // else SDL takes SIGINT and SIGTERM
    if (s.sdl->InitSubSystem(SDL_INIT_AUDIO) != 0) {
        s.failed = true;
        return false;
    }
    s.subsystem = true;
    return true;
}

// Opens the device, asking for the format of the first sound played: all of
// this program's sounds share one format, so usually no conversion is needed
// at all.  Whatever the hardware prefers is accepted and converted to.
bool ensureDevice(State& s, const SDL_AudioSpec& like) {
    if (s.device != 0) {
        if (s.sdl->GetAudioDeviceStatus(s.device) != SDL_AUDIO_STOPPED)
            return true;
        closeDevice(s);  // the device went away (unplugged): try to open one again
    }
    SDL_AudioSpec want{};
    want.freq = like.freq;
    want.format = like.format;
    want.channels = like.channels;
    want.samples = bufferFramesFor(like.freq);
    want.callback = fill;
    want.userdata = &s.voice;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID id = s.sdl->OpenAudioDevice(
        nullptr, 0, &want, &have,
        SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (id == 0) {
        s.failed = true;
        return false;
    }
    s.device = id;
    s.spec = have;
    s.voice = Voice{};
    s.voice.silence = have.silence;
    s.sdl->PauseAudioDevice(id, 0);
    if (!s.watcher.joinable()) {
        s.stopWatcher = false;
        s.watcher = std::thread(watch, std::ref(s));  // may throw: the caller fails the play
    }
    return true;
}

bool isPlaying(State& s) {
    if (s.device == 0)
        return false;
    s.sdl->LockAudioDevice(s.device);
    const bool playing = s.voice.playing;
    s.sdl->UnlockAudioDevice(s.device);
    return playing;
}

// Puts `pcm` in place of whatever plays (an empty one just stops it) and
// returns the new play's serial.  The old samples are freed by the caller's
// vector, outside the device lock.
std::uint64_t replace(State& s, std::vector<Uint8>& pcm, bool loop) {
    const std::uint64_t serial = ++s.lastSerial;
    if (s.device == 0)
        return serial;
    s.sdl->LockAudioDevice(s.device);
    s.voice.pcm.swap(pcm);
    s.voice.pos = 0;
    s.voice.loop = loop;
    s.voice.playing = !s.voice.pcm.empty();
    s.voice.idleBuffers = s.voice.playing ? 0 : kDrainBuffers;
    s.voice.serial = serial;
    s.sdl->UnlockAudioDevice(s.device);
    return serial;
}

// Loads a WAVE image (or file) and converts it to the device's format.
// Returns false if it cannot be read or converted.
struct Loaded {
    const SdlLibrary& sdl;
    SDL_AudioSpec spec{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    ~Loaded() { sdl.FreeWAV(buf); }
};

bool load(const void* image, std::size_t size, bool memory, Loaded& out) {
    const SdlLibrary& sdl = out.sdl;
    SDL_RWops* rw = nullptr;
    if (memory) {
        if (size == 0 || size > static_cast<std::size_t>(INT_MAX))
            return false;
        rw = sdl.RWFromConstMem(image, static_cast<int>(size));
    } else {
        rw = sdl.RWFromFile(static_cast<const char*>(image), "rb");
    }
    if (rw == nullptr)
        return false;
    return sdl.LoadWAV_RW(rw, 1, &out.spec, &out.buf, &out.len) != nullptr;
}

bool convert(const Loaded& in, const SDL_AudioSpec& to, std::vector<Uint8>& pcm) {
    const SdlLibrary& sdl = in.sdl;
    const std::size_t frameBytes = static_cast<std::size_t>(SDL_AUDIO_BITSIZE(to.format) / 8) * to.channels;
    if (in.spec.format == to.format && in.spec.channels == to.channels && in.spec.freq == to.freq) {
        pcm.assign(in.buf, in.buf + in.len);
    } else {
        SDL_AudioStream* stream = sdl.NewAudioStream(in.spec.format, in.spec.channels, in.spec.freq,
                                                     to.format, to.channels, to.freq);
        if (stream == nullptr)
            return false;
        bool ok = sdl.AudioStreamPut(stream, in.buf, static_cast<int>(in.len)) == 0 &&
                  sdl.AudioStreamFlush(stream) == 0;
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
bool waitForEnd(std::uint64_t serial, std::size_t bytes) {
    using Clock = std::chrono::steady_clock;
    State& s = state();
    std::chrono::milliseconds bound{1000};
    {
        std::lock_guard lock(s.api);
        if (s.device == 0)
            return true;
        const std::size_t frameBytes =
            static_cast<std::size_t>(SDL_AUDIO_BITSIZE(s.spec.format) / 8) * s.spec.channels;
        const double seconds =
            static_cast<double>(bytes / frameBytes + (kDrainBuffers + 1) * s.spec.samples) / s.spec.freq;
        bound += std::chrono::milliseconds(static_cast<long long>(seconds * 1500.0));  // 1.5 x its length
    }
    const Clock::time_point deadline = Clock::now() + bound;
    for (;;) {
        {
            std::lock_guard lock(s.api);
            if (s.device == 0)
                return true;  // shut down meanwhile
            if (s.sdl->GetAudioDeviceStatus(s.device) == SDL_AUDIO_STOPPED)
                return false;  // the device went away under us
            s.sdl->LockAudioDevice(s.device);
            const Voice& v = s.voice;
            const bool over = v.serial != serial || (!v.playing && v.idleBuffers >= kDrainBuffers);
            s.sdl->UnlockAudioDevice(s.device);
            const bool cut = interrupted.load();
            if (over && !cut)
                return true;
            if (cut || Clock::now() >= deadline) {
                std::vector<Uint8> none;
                replace(s, none, false);  // interrupted, or a stuck device: give up on this sound
                return false;
            }
        }
        s.sdl->Delay(2);
    }
}

bool play(const void* image, std::size_t size, unsigned flags) {
    State& s = state();
    const bool loop = (flags & SND_LOOP) != 0;
    const bool wait = (flags & SND_ASYNC) == 0 && !loop;  // a loop never ends: never wait for one
    std::uint64_t serial = 0;
    std::size_t bytes = 0;
    {
        std::lock_guard lock(s.api);
        std::vector<Uint8> pcm;
        if (image == nullptr) {
            replace(s, pcm, false);
            return true;
        }
        if (s.failed || interrupted.load())
            return false;
        if ((flags & SND_NOSTOP) != 0 && isPlaying(s))
            return false;
        if (!ensureLibrary(s) || !ensureSubsystem(s))
            return false;
        Loaded wav{*s.sdl};
        if (!load(image, size, (flags & SND_MEMORY) != 0, wav))
            return false;
        if (!ensureDevice(s, wav.spec))
            return false;
        if (!convert(wav, s.spec, pcm) || pcm.empty())
            return false;  // unconvertible, or a header with no samples behind it
        bytes = pcm.size();
        serial = replace(s, pcm, loop);
    }
    return wait ? waitForEnd(serial, bytes) : true;
}

}  // namespace

bool SndPlaySound(const void* image, std::size_t size, unsigned flags) noexcept {
    try {
        return play(image, size, flags);
    } catch (...) {
        return false;  // out of memory, or a mutex refused: nothing played
    }
}

bool SndPrepare() noexcept {
    try {
        State& s = state();
        std::lock_guard lock(s.api);
        return s.sdl != nullptr || (!s.failed && ensureLibrary(s));
    } catch (...) {
        return false;
    }
}

void SndShutdown() noexcept {
    try {
        State& s = state();
        {
            std::lock_guard lock(s.api);
            s.stopWatcher = true;
        }
        s.wake.notify_all();
        if (s.watcher.joinable())
            s.watcher.join();
        std::lock_guard lock(s.api);
        s.stopWatcher = false;
        closeDevice(s);
        if (s.subsystem) {
            s.sdl->QuitSubSystem(SDL_INIT_AUDIO);
            s.subsystem = false;
        }
        s.failed = false;
        interrupted.store(false);
        ++s.lastSerial;
    } catch (...) {
    }
}

void SndInterrupt() noexcept {
    interrupted.store(true);
}

bool SndGetDeviceFormat(SndDeviceFormat& out) noexcept {
    try {
        State& s = state();
        std::lock_guard lock(s.api);
        if (s.device == 0)
            return false;
        out.frequency = s.spec.freq;
        out.format = s.spec.format;
        out.channels = s.spec.channels;
        out.bufferFrames = s.spec.samples;
        return true;
    } catch (...) {
        return false;
    }
}
