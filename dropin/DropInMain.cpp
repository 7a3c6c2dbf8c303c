// The proxy's entry point: under the loader lock it only pins the proxy, notes the game
// in its log, watches the game's message pump and starts the module's load thread; it
// loads nothing and waits for nothing.
#include "DropIn.h"

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        StartModuleLoadThread();
    }
    return TRUE;
}
