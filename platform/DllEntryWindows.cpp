// The library's entry point: no work at load, and no calls for threads starting and ending.
// Unloaded by FreeLibrary, it closes the files it opened; at process exit it does nothing,
// since the system then closes them and the other DLLs may already be gone.
#include <windows.h>

#include "FileUnits.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(instance);
    const bool unloadedByFreeLibrary = reason == DLL_PROCESS_DETACH && reserved == nullptr;
    if (unloadedByFreeLibrary) zodira::platform::closeEveryUnit();
    return TRUE;
}
