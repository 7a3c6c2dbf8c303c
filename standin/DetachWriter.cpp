// A DLL of the game's own that writes one line to the process's standard output as the
// process ends, in its detach notification: as a game's logging or crash-report DLL
// does. The game loads it before the module, so it is detached after the module is.
// Whatever the module did at its own detach shows here: a standard handle closed or
// changed under the game loses this line.
#include <windows.h>

static const char DetachLine[] = "[game] detach writer: the line of the game's DLL at its end\n";

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH)
        DisableThreadLibraryCalls(module);
    // Only at the process's end (reserved not null), not at a FreeLibrary.
    if (reason != DLL_PROCESS_DETACH || reserved == nullptr)
        return TRUE;
    DWORD written = 0;
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (!WriteFile(output, DetachLine, sizeof DetachLine - 1, &written, nullptr)) {
        // Said on standard error, which may still work, so a test sees why.
        char why[] = "[game] detach writer: WriteFile failed, error 0000000000\n";
        DWORD error = GetLastError();
        for (char* digit = why + sizeof why - 3; error != 0; error /= 10)
            *digit-- = static_cast<char>('0' + error % 10);
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), why, sizeof why - 1, &written, nullptr);
    }
    return TRUE;
}
