/*
 * Opens SDL2 at run time with dlopen and fills a table of its functions by looking up each name
 * with dlsym. The table and a flag are file-scope state: after one success, every later call
 * returns the same table without going back to the loader. A failed open or a missing symbol
 * returns null and leaves the flag unset, so the next call tries again. On success the library
 * handle is kept open.
 */
#include "SdlLibrary.h"

#include <dlfcn.h>

namespace {

// The pointer handed to callers points here, so it stays valid for the whole process.
TSdlLibrary Table{};
// Set only once Table holds every function.
bool Opened = false;

template <typename Function>
bool Resolve(void* library, const char* name, Function& out)
{
    // Null means the library lacks that symbol.
    out = reinterpret_cast<Function>(::dlsym(library, name));
    return out != nullptr;
}

} // namespace

const TSdlLibrary* OpenSdlLibrary() noexcept
{
    if (Opened)
        return &Table;
    // Closed again on failure; dlopen() hands back the copy already loaded
    // when something else in the process linked SDL.
    void* library = ::dlopen(SdlLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    // Filled as a local so that a failure partway leaves Table untouched; the && chain stops at
    // the first missing name.
    TSdlLibrary t{};
    // clang-format off
    const bool all = Resolve(library, "SDL_SetHint", t.SetHint) &&
                     Resolve(library, "SDL_InitSubSystem", t.InitSubSystem) &&
                     Resolve(library, "SDL_QuitSubSystem", t.QuitSubSystem) &&
                     Resolve(library, "SDL_OpenAudioDevice", t.OpenAudioDevice) &&
                     Resolve(library, "SDL_CloseAudioDevice", t.CloseAudioDevice) &&
                     Resolve(library, "SDL_GetAudioDeviceStatus", t.GetAudioDeviceStatus) &&
                     Resolve(library, "SDL_PauseAudioDevice", t.PauseAudioDevice) &&
                     Resolve(library, "SDL_LockAudioDevice", t.LockAudioDevice) &&
                     Resolve(library, "SDL_UnlockAudioDevice", t.UnlockAudioDevice) &&
                     Resolve(library, "SDL_RWFromConstMem", t.RWFromConstMem) &&
                     Resolve(library, "SDL_LoadWAV_RW", t.LoadWAV_RW) &&
                     Resolve(library, "SDL_FreeWAV", t.FreeWAV) &&
                     Resolve(library, "SDL_NewAudioStream", t.NewAudioStream) &&
                     Resolve(library, "SDL_AudioStreamPut", t.AudioStreamPut) &&
                     Resolve(library, "SDL_AudioStreamFlush", t.AudioStreamFlush) &&
                     Resolve(library, "SDL_AudioStreamAvailable", t.AudioStreamAvailable) &&
                     Resolve(library, "SDL_AudioStreamGet", t.AudioStreamGet) &&
                     Resolve(library, "SDL_FreeAudioStream", t.FreeAudioStream) &&
                     Resolve(library, "SDL_Delay", t.Delay);
    // clang-format on
    if (!all) {
        ::dlclose(library);
        return nullptr;
    }
    Table = t;
    Opened = true;
    return &Table;
}
