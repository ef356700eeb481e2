// The system sound call: plays one WAVE sound at a time through SDL2 audio.
//
// Modelled on the classic "play this sound" call of desktop systems: one sound
// plays at a time, a new one replaces it, a null sound stops it.  The audio
// device is opened on the first play; after two seconds of nothing but
// silence it is closed, and the next play opens it again.  SDL2 is not linked
// but opened at run time (on the first play, or earlier through
// SndPrepare()); without libSDL2 there is simply no audio output.
//
// None of these functions throws, prints or shows anything; failure is
// reported through the return value alone.  They may be called from any
// thread, and in processes without a display or a GUI.  SDL is told to leave
// the program's signals alone: SIGINT and SIGTERM stay the program's own.
#pragma once

#include <cstddef>
#include <cstdint>

// Flags for SndPlaySound.
inline constexpr unsigned SND_SYNC = 0x00;   // return when the sound has ended
inline constexpr unsigned SND_ASYNC = 0x01;  // start the sound and return at once
inline constexpr unsigned SND_MEMORY = 0x04; // `image` is a WAVE file image in memory
inline constexpr unsigned SND_LOOP = 0x08;   // repeat until stopped
inline constexpr unsigned SND_NOSTOP = 0x10; // fail rather than interrupt a playing sound

// Plays a sound.
//
// `image` points to `size` bytes holding a complete RIFF WAVE file (headers
// included), and SND_MEMORY says so: a call without it fails, as sounds are
// only ever played from memory.  The sound is copied (and converted to the device's
// format) before the call returns, so the caller may free or change the image
// right afterwards, even for an asynchronous play.
//
// A null `image` stops whatever sound is playing and succeeds.
//
// Returns true when the sound was started (SND_ASYNC) or has played to its end
// (SND_SYNC).  Returns false, at once, when there is no audio output, the
// device cannot be opened, the image cannot be read or holds no samples (a
// slightly truncated one plays what it holds), or SND_NOSTOP is given
// while another sound is playing (that sound then plays on).
//
// SND_SYNC together with SND_LOOP plays the loop asynchronously: a loop has no
// end to wait for, and blocking the caller until some other thread stops it
// would freeze a single-threaded program.
bool SndPlaySound(const void* image, std::size_t size, unsigned flags) noexcept;

// Opens SDL now, so that the first play need not wait for it; a play opens it
// itself when nothing has.  The device is still opened by the first play.
// Returns true when SDL is ready to use, false when it cannot be opened (plays
// then fail, as with no audio output).  A program calls this once its window
// is on screen: SDL and the libraries it loads stay out of its start-up.
bool SndPrepare() noexcept;

// Stops the sound, closes the audio device and releases SDL's audio subsystem.
// A later SndPlaySound starts afresh: it opens the device again, and tries
// again even if opening it had failed before.  Call once at program end.
void SndShutdown() noexcept;

// For a program on its way out, and safe to call from a signal handler: the
// sound stops within one device buffer, a synchronous play that waits for
// its end returns false at once, and every later play fails at once, until
// SndShutdown().
void SndInterrupt() noexcept;

// The format of the open audio device, for diagnostics and tests.
struct SndDeviceFormat {
    int frequency = 0;        // frames per second
    std::uint16_t format = 0; // an SDL_AudioFormat value (AUDIO_U8, AUDIO_S16LSB, ...)
    int channels = 0;         // samples in a frame
    int bufferFrames = 0;     // frames the device asks for at a time
};

// Fills `out` and returns true while the device is open; false otherwise.
bool SndGetDeviceFormat(SndDeviceFormat& out) noexcept;
