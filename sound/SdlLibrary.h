// SDL2, opened when the sound system first needs it rather than when the
// program is loaded.
//
// The program does not link libSDL2: SDL and the thirty-odd libraries it
// pulls in (PulseAudio, ALSA, Wayland, X11, D-Bus...) would otherwise be
// loaded and relocated before main() runs, on the way to the window's first
// frame.  Instead the few functions the system sound call uses are looked up
// in libSDL2-2.0.so.0 once, and called through this table.  SDL's own headers
// still give their types.
#pragma once

#include <SDL.h>

struct TSdlLibrary {
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&SDL_GetAudioDeviceStatus) GetAudioDeviceStatus;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
    decltype(&SDL_LockAudioDevice) LockAudioDevice;
    decltype(&SDL_UnlockAudioDevice) UnlockAudioDevice;
    decltype(&SDL_RWFromConstMem) RWFromConstMem;
    decltype(&SDL_LoadWAV_RW) LoadWAV_RW;
    decltype(&SDL_FreeWAV) FreeWAV;
    decltype(&SDL_NewAudioStream) NewAudioStream;
    decltype(&SDL_AudioStreamPut) AudioStreamPut;
    decltype(&SDL_AudioStreamFlush) AudioStreamFlush;
    decltype(&SDL_AudioStreamAvailable) AudioStreamAvailable;
    decltype(&SDL_AudioStreamGet) AudioStreamGet;
    decltype(&SDL_FreeAudioStream) FreeAudioStream;
    decltype(&SDL_Delay) Delay;
};

// The library's file name, as the dynamic loader searches for it.
inline constexpr const char* SdlLibraryName = "libSDL2-2.0.so.0";

// Opens SDL2 and resolves every function of the table; returns null when the
// library cannot be opened or lacks any of them (the sound system then has
// no audio output).  Once it has succeeded it returns the same table at
// once; after a failure the next call tries again.  The library is never
// closed: SDL may still run its audio thread while the program ends.
//
// Not thread-safe: the system sound call serialises its calls.
const TSdlLibrary* OpenSdlLibrary() noexcept;
