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
#include "attach/OneConsolePerProcess.h"
#include "shared/DropInFiles.h"
#include "shared/GameProcess.h"

#include <cwchar>

// A program that opens no window by then is taken not to be the game.
static const DWORD WindowLimitMs = 120000;

static wchar_t modulePath[DropInPathCapacity];
// The module's path as the file system takes it however long (FileSystemPath).
static wchar_t moduleFile[DropInPathCapacity + 8];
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

// PATH (of DropInPathCapacity characters) holds MODULE's file; false when it does not fit.
static bool ModuleFileNameOf(HMODULE module, wchar_t* path)
{
    const DWORD length = GetModuleFileNameW(module, path, DropInPathCapacity);
    return length != 0 && length < DropInPathCapacity;
}

// PATH in FILE as the file system takes it: a path of MAX_PATH characters or more only
// with the \\?\ prefix (\\?\UNC\ for a share), which lifts the limit. FILE holds
// DropInPathCapacity + 8 characters.
static void FileSystemPath(const wchar_t* path, wchar_t* file)
{
    const size_t length = std::wcslen(path);
    const wchar_t* prefix = L"";
    if (length >= MAX_PATH && std::wcsncmp(path, L"\\\\?\\", 4) != 0) {
        prefix = std::wcsncmp(path, L"\\\\", 2) == 0 ? L"\\\\?\\UNC" : L"\\\\?\\";
        if (std::wcsncmp(path, L"\\\\", 2) == 0)
            ++path;  // the share's one backslash after UNC
    }
    std::swprintf(file, DropInPathCapacity + 8, L"%ls%ls", prefix, path);
}

// FOLDER (ending in a backslash) and NAME in PATH; false when it does not fit.
static bool JoinPath(wchar_t* path, const wchar_t* folder, const wchar_t* name)
{
    const size_t folderLength = std::wcslen(folder);
    const size_t nameLength = std::wcslen(name);
    if (folderLength + nameLength >= DropInPathCapacity)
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

// True, with WHAT and the running copy's file in the log, when the module is in the
// game already: loaded by the loader or another program, from that copy's file (the
// loader's own, say). Its first copy holds the claim that keeps any later one idle.
static bool NoteModuleInGameAlready(const wchar_t* what)
{
    wchar_t name[64];
    std::swprintf(name, 64, ConsoleClaimNameFormat, static_cast<unsigned long>(GetCurrentProcessId()));
    const HANDLE claim = OpenMutexW(SYNCHRONIZE, FALSE, name);
    if (claim == nullptr)
        return false;
    CloseHandle(claim);
    static wchar_t running[DropInPathCapacity];  // one caller: the drop-in's thread
    const HMODULE copy = GetModuleHandleW(ModuleFileName);
    NoteInDropInLog(what, copy != nullptr && ModuleFileNameOf(copy, running)
                              ? running
                              : L"(a copy under another file name)");
    return true;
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
        // What the drop-in saw: its window is looked for only from the game's pump.
        wchar_t limit[200];
        if (GamePumpCallSeen())
            std::swprintf(limit, 200, L"the game called its message pump but showed no window"
                          L" within %lu s; not loaded:", windowLimitMs / 1000);
        else
            std::swprintf(limit, 200, L"no call of the game's message pump came through the"
                          L" drop-in within %lu s, so its window was not looked for; not"
                          L" loaded:", windowLimitMs / 1000);
        NoteInDropInLog(limit, modulePath);
        NoteModuleInGameAlready(L"the module is in the game all the same, loaded by another"
                                L" program:");
        return 0;
    }
    if (NoteModuleInGameAlready(L"the module is in the game already, not loaded again:"))
        return 0;
    // The plain path first: not every system loads a DLL by a \\?\ path.
    HMODULE loaded = LoadLibraryW(modulePath);
    if (loaded == nullptr && std::wcscmp(moduleFile, modulePath) != 0)
        loaded = LoadLibraryW(moduleFile);
    if (loaded != nullptr) {
        // Loaded at the same moment by another program, from another file: the copy
        // loaded first runs the console, and this one stays idle.
        const HMODULE earlier = GetModuleHandleW(ModuleFileName);
        static wchar_t earlierPath[DropInPathCapacity];
        if (earlier != nullptr && earlier != loaded && ModuleFileNameOf(earlier, earlierPath))
            NoteInDropInLog(L"module loaded, but another copy came in first and runs the"
                            L" console; this one stays idle:", earlierPath);
        else
            NoteInDropInLog(L"module loaded:", modulePath);
    } else {
        const DWORD error = GetLastError();
        wchar_t failed[160];
        const size_t length = std::wcslen(modulePath);
        if (length >= MAX_PATH)
            std::swprintf(failed, 160, L"the module could not be loaded (error %lu; its path has"
                          L" %u characters, %u or more):", error, static_cast<unsigned>(length),
                          static_cast<unsigned>(MAX_PATH));
        else
            std::swprintf(failed, 160, L"the module could not be loaded (error %lu):", error);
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
    // Once per drop-in, under the loader lock: no two callers.
    static wchar_t proxy[DropInPathCapacity];
    static wchar_t folder[DropInPathCapacity];
    static wchar_t game[DropInPathCapacity];
    static wchar_t gameFolder[DropInPathCapacity];
    static wchar_t logPath[DropInPathCapacity];
    static wchar_t logFile[DropInPathCapacity + 8];
    if (!ModuleFileNameOf(DropInModule(), proxy) || !ModuleFileNameOf(nullptr, game))
        return;
    std::wmemcpy(folder, proxy, DropInPathCapacity);
    std::wmemcpy(gameFolder, game, DropInPathCapacity);
    if (!CutToFolder(folder) || !CutToFolder(gameFolder))
        return;
    // Loaded by a program from elsewhere (by full path): only a pass-through there, and
    // the game's log is left as it is.
    if (CompareStringOrdinal(folder, -1, gameFolder, -1, TRUE) != CSTR_EQUAL)
        return;
    if (!JoinPath(modulePath, folder, ModuleFileName) ||
        !JoinPath(logPath, folder, DropInLogFileName))
        return;
    FileSystemPath(modulePath, moduleFile);
    FileSystemPath(logPath, logFile);
    if (!ClaimGameForDropIn()) {
        JoinDropInLog(logFile);
        NoteInDropInLog(L"another of our drop-ins, standing aside for the one loaded first:",
                        proxy);
        return;
    }
    StartDropInLog(logFile, game, proxy);
    WatchGameLookUps(gameFolder);
    if (GetFileAttributesW(moduleFile) == INVALID_FILE_ATTRIBUTES) {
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
