// Loading the module into the game from the proxy's own folder, once the game is up: a
// windowed game once its own message pump sees its window visible (by then a start-up
// stub has unpacked the game's code), a console game after 2 s. Only in a program
// started from the proxy's folder. When the module is missing or no window comes,
// nothing else happens and the game runs on; the log beside the proxy says which.
// The rule that keeps the game's start free: until the module's load, the drop-in's
// thread calls nothing of the window system and loads no DLL; everything that needs
// the loader lock (paths, the pump's functions) is done under the entry point's hold.
// A process that ends while this waits just takes the thread with it: it holds nothing
// another thread waits for.
#include "DropIn.h"
#include "shared/DropInFiles.h"
#include "shared/GameProcess.h"

#include <cwchar>

// A program that opens no window by then is taken not to be the game.
static const DWORD WindowLimitMs = 120000;

static wchar_t modulePath[MAX_PATH];
static DWORD windowLimitMs = WindowLimitMs;

// The folder part of a full path, with its last backslash; false if it has none.
static bool CutToFolder(wchar_t* path)
{
    wchar_t* last = std::wcsrchr(path, L'\\');
    if (last == nullptr)
        return false;
    last[1] = L'\0';
    return true;
}

static bool ModuleFileNameOf(HMODULE module, wchar_t* path)
{
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return length != 0 && length < MAX_PATH;
}

// FOLDER (ending in a backslash) and NAME in PATH; false when it does not fit.
static bool JoinPath(wchar_t* path, const wchar_t* folder, const wchar_t* name)
{
    const size_t folderLength = std::wcslen(folder);
    const size_t nameLength = std::wcslen(name);
    if (folderLength + nameLength >= MAX_PATH)
        return false;
    std::wmemcpy(path, folder, folderLength);
    std::wmemcpy(path + folderLength, name, nameLength + 1);
    return true;
}

// The limit on the wait for the window: DVARCONSOLE_DROPIN_WINDOW_LIMIT_MS when set
// (for the tests), else 120 s.
static DWORD WindowLimit()
{
    wchar_t text[16];
    const DWORD length = GetEnvironmentVariableW(L"DVARCONSOLE_DROPIN_WINDOW_LIMIT_MS", text, 16);
    if (length == 0 || length >= 16)
        return WindowLimitMs;
    DWORD value = 0;
    for (const wchar_t* c = text; *c != L'\0'; ++c) {
        if (*c < L'0' || *c > L'9')
            return WindowLimitMs;
        value = value * 10 + static_cast<DWORD>(*c - L'0');
    }
    return value;
}

// True once the game is up; false when a windowed program showed no window in time.
static bool WaitUntilGameIsUp()
{
    if (MainImageIsConsoleProgram()) {
        Sleep(ConsoleGameSettleMs);
        return true;
    }
    const DWORD started = GetTickCount();
    while (!GameWindowSeen()) {
        if (GetTickCount() - started >= windowLimitMs)
            return false;
        Sleep(GameUpPollMs);
        RepointGameMessagePump();
    }
    return true;
}

static DWORD WINAPI LoadModuleWhenGameIsUp(LPVOID)
{
    if (!WaitUntilGameIsUp()) {
        wchar_t limit[64];
        std::swprintf(limit, 64, L"the game showed no window within %lu s; not loaded:",
                      windowLimitMs / 1000);
        NoteInDropInLog(limit, modulePath);
        return 0;
    }
    if (LoadLibraryW(modulePath) != nullptr) {
        NoteInDropInLog(L"module loaded:", modulePath);
    } else {
        wchar_t failed[64];
        std::swprintf(failed, 64, L"the module could not be loaded (error %lu):", GetLastError());
        NoteInDropInLog(failed, modulePath);
    }
    return 0;
}

void StartModuleLoadThread()
{
    // Pinned, so that a game that frees the DLL (loaded for a moment to create its
    // input) does not take the thread's code away. (SystemDllName: an address in it.)
    HMODULE pinned = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                            SystemDllName, &pinned))
        return;
    wchar_t proxy[MAX_PATH];
    wchar_t folder[MAX_PATH];
    wchar_t game[MAX_PATH];
    wchar_t gameFolder[MAX_PATH];
    wchar_t logPath[MAX_PATH];
    if (!ModuleFileNameOf(DropInModule(), proxy) || !ModuleFileNameOf(nullptr, game))
        return;
    std::wmemcpy(folder, proxy, MAX_PATH);
    std::wmemcpy(gameFolder, game, MAX_PATH);
    if (!CutToFolder(folder) || !CutToFolder(gameFolder))
        return;
    // Loaded by a program from elsewhere (by full path): only a pass-through there, and
    // the game's log is left as it is.
    if (CompareStringOrdinal(folder, -1, gameFolder, -1, TRUE) != CSTR_EQUAL)
        return;
    if (!JoinPath(modulePath, folder, ModuleFileName) ||
        !JoinPath(logPath, folder, DropInLogFileName))
        return;
    StartDropInLog(logPath, game, proxy);
    if (GetFileAttributesW(modulePath) == INVALID_FILE_ATTRIBUTES) {
        NoteInDropInLog(L"no module beside it; nothing loaded:", modulePath);
        return;
    }
    windowLimitMs = WindowLimit();
    if (!MainImageIsConsoleProgram())
        WatchGameMessagePump();
    const HANDLE thread = CreateThread(nullptr, 0, LoadModuleWhenGameIsUp, nullptr, 0, nullptr);
    if (thread != nullptr)
        CloseHandle(thread);
    else
        NoteInDropInLog(L"no thread to load the module:", modulePath);
}
