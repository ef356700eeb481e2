#include "SdlLibrary.h"

#include <dlfcn.h>

namespace {

SdlLibrary table{};
bool opened = false;

template <typename Function>
bool resolve(void* library, const char* name, Function& out) {
    out = reinterpret_cast<Function>(::dlsym(library, name));
    return out != nullptr;
}

}  // namespace

const SdlLibrary* openSdlLibrary() noexcept {
    if (opened)
        return &table;
    // Closed again on failure; dlopen() hands back the copy already loaded
    // when something else in the process linked SDL.
    void* library = ::dlopen(kSdlLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    SdlLibrary t{};
    const bool all = resolve(library, "SDL_SetHint", t.SetHint) &&
                     resolve(library, "SDL_InitSubSystem", t.InitSubSystem) &&
                     resolve(library, "SDL_QuitSubSystem", t.QuitSubSystem) &&
                     resolve(library, "SDL_OpenAudioDevice", t.OpenAudioDevice) &&
                     resolve(library, "SDL_CloseAudioDevice", t.CloseAudioDevice) &&
                     resolve(library, "SDL_GetAudioDeviceStatus", t.GetAudioDeviceStatus) &&
                     resolve(library, "SDL_PauseAudioDevice", t.PauseAudioDevice) &&
                     resolve(library, "SDL_LockAudioDevice", t.LockAudioDevice) &&
                     resolve(library, "SDL_UnlockAudioDevice", t.UnlockAudioDevice) &&
                     resolve(library, "SDL_RWFromConstMem", t.RWFromConstMem) &&
                     resolve(library, "SDL_RWFromFile", t.RWFromFile) &&
                     resolve(library, "SDL_LoadWAV_RW", t.LoadWAV_RW) &&
                     resolve(library, "SDL_FreeWAV", t.FreeWAV) &&
                     resolve(library, "SDL_NewAudioStream", t.NewAudioStream) &&
                     resolve(library, "SDL_AudioStreamPut", t.AudioStreamPut) &&
                     resolve(library, "SDL_AudioStreamFlush", t.AudioStreamFlush) &&
                     resolve(library, "SDL_AudioStreamAvailable", t.AudioStreamAvailable) &&
                     resolve(library, "SDL_AudioStreamGet", t.AudioStreamGet) &&
                     resolve(library, "SDL_FreeAudioStream", t.FreeAudioStream) &&
                     resolve(library, "SDL_Delay", t.Delay);
    if (!all) {
        ::dlclose(library);
        return nullptr;
    }
    table = t;
    opened = true;
    return &table;
}
