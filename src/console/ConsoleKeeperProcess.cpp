// The module's console under Wine, made and kept by a process of the module's own.
//
// The rules:
// - A process attached to a console is sent its break keys as signals. Wine's server
//   sends a Ctrl+Break that way as SIGQUIT to the first thread of each process on the
//   console, which ends that thread without calling any handler: in the game, its main
//   thread. Wine 10 does so only while the input has processed input, which the module
//   turns off; a later Wine may do so whatever the mode. So the game is never attached
//   to the module's console: the keeper is, and only the keeper is signalled.
// - Wine's handles of a console's input and screen (CONIN$ and CONOUT$) reach that
//   console from any process that holds them, attached or not. The keeper opens them and
//   copies them into the game, which reads and writes the console through them alone.
// - The keeper is the system's rundll32 running KeepConsoleForGame of this module's file,
//   so nothing else is shipped. Its copy of the module stays idle: the game takes the
//   keeper's console claim before the keeper runs (ClaimConsoleForProcess).
// - The keeper ends when the game ends, killed or not, and takes its console with it; a
//   console closed by the player ends the keeper and never the game.
#include "console/ConsoleKeeperProcess.h"

#include "attach/OneConsolePerProcess.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cwchar>

// What the keeper writes into the game: the game's handles of its console, then ready.
struct ConsoleHandoff {
    HANDLE input;
    HANDLE screen;
    volatile LONG ready;
};

static ConsoleHandoff handoff = {};

// How long the keeper may take to make its console: the console host starts and opens
// its window meanwhile, a few seconds at worst on a loaded machine.
static const DWORD KeeperStartLimitMs = 30000;
static const DWORD KeeperPollMs = 10;

// --- In the game ---

// Null for a module mapped by hand, which the system loader does not know.
static bool ModuleFilePath(wchar_t* path, DWORD size)
{
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&ModuleFilePath), &self))
        return false;
    const DWORD length = GetModuleFileNameW(self, path, size);
    return length != 0 && length < size;
}

// The keeper loads this module, whose copy there must not start a console of its own:
// its claim is taken for it, and held as long as the game runs.
static bool ClaimKeeperConsole(DWORD keeper)
{
    wchar_t name[64];
    std::swprintf(name, sizeof name / sizeof name[0], ConsoleClaimNameFormat,
                  static_cast<unsigned long>(keeper));
    return CreateMutexW(nullptr, FALSE, name) != nullptr;
}

static bool WaitForHandoff(HANDLE keeper)
{
    const DWORD started = GetTickCount();
    while (InterlockedCompareExchange(&handoff.ready, 0, 0) == 0) {
        if (WaitForSingleObject(keeper, KeeperPollMs) != WAIT_TIMEOUT ||
            GetTickCount() - started > KeeperStartLimitMs)
            return false;
    }
    return true;
}

bool OpenConsoleInKeeperProcess(HANDLE* input, HANDLE* screen, HANDLE* breakEvent)
{
    wchar_t module[MAX_PATH];
    wchar_t system[MAX_PATH];
    const UINT systemLength = GetSystemDirectoryW(system, MAX_PATH);
    if (!ModuleFilePath(module, MAX_PATH) || systemLength == 0 || systemLength >= MAX_PATH)
        return false;
    const HANDLE signal = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (signal == nullptr)
        return false;
    wchar_t command[3 * MAX_PATH];
    std::swprintf(command, sizeof command / sizeof command[0],
                  L"\"%ls\\rundll32.exe\" \"%ls\",KeepConsoleForGame %lu %lx %lx", system, module,
                  static_cast<unsigned long>(GetCurrentProcessId()),
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(&handoff)),
                  static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(signal)));
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION keeper = {};
    // Detached: it must not share a console the game has (a terminal's) before its own.
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED | DETACHED_PROCESS, nullptr, system, &startup, &keeper)) {
        CloseHandle(signal);
        return false;
    }
    const bool ready = ClaimKeeperConsole(keeper.dwProcessId) &&
                       ResumeThread(keeper.hThread) != static_cast<DWORD>(-1) &&
                       WaitForHandoff(keeper.hProcess);
    if (!ready)
        TerminateProcess(keeper.hProcess, 1);
    CloseHandle(keeper.hThread);
    CloseHandle(keeper.hProcess);
    if (!ready) {
        CloseHandle(signal);
        return false;
    }
    *input = handoff.input;
    *screen = handoff.screen;
    *breakEvent = signal;
    return true;
}

// --- In the keeper ---

static HANDLE game = nullptr;
static HANDLE gameBreakEvent = nullptr;

// A break key the console signals (as Windows does, and Wine for Ctrl+C in processed
// input) is passed on to the game, where it stops a list as the key itself does.
static BOOL WINAPI PassBreakToGame(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    SetEvent(gameBreakEvent);
    return TRUE;
}

static void StandByBehindThisThread();

// Behind the keeper's first thread, the one a Ctrl+Break ends, a stand-by waits. When
// the thread ahead has ended, the stand-by passes the break on, is the first thread
// now, and so puts a new stand-by behind itself: the keeper outlasts every break.
static DWORD WINAPI StandBy(void* ahead)
{
    HANDLE waits[2] = {game, static_cast<HANDLE>(ahead)};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        SetEvent(gameBreakEvent);
        CloseHandle(waits[1]);
        StandByBehindThisThread();
        WaitForSingleObject(game, INFINITE);
    }
    ExitProcess(0);
}

static void StandByBehindThisThread()
{
    HANDLE self = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self,
                         SYNCHRONIZE, FALSE, 0))
        return;
    const HANDLE thread = CreateThread(nullptr, 0, StandBy, self, 0, nullptr);
    if (thread != nullptr)
        CloseHandle(thread);
    else
        CloseHandle(self);
}

// The game's copy of one of the console's devices.
static bool HandOver(const wchar_t* device, HANDLE* inGame)
{
    const HANDLE own = CreateFileW(device, GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   0, nullptr);
    return own != INVALID_HANDLE_VALUE &&
           DuplicateHandle(GetCurrentProcess(), own, game, inGame, 0, FALSE,
                           DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE);
}

// rundll32 looks the entry up by its plain name, without the @16 of its arguments' size.
#if defined(_MSC_VER)
#pragma comment(linker, "/EXPORT:KeepConsoleForGame=_KeepConsoleForGame@16")
#else
__attribute__((dllexport))  // the name is made plain by the link's --kill-at
#endif
void CALLBACK KeepConsoleForGame(HWND, HINSTANCE, LPSTR arguments, int)
{
    unsigned long pid = 0;
    unsigned long address = 0;
    unsigned long event = 0;
    if (arguments == nullptr || std::sscanf(arguments, "%lu %lx %lx", &pid, &address, &event) != 3)
        ExitProcess(1);
    game = OpenProcess(SYNCHRONIZE | PROCESS_DUP_HANDLE | PROCESS_VM_WRITE | PROCESS_VM_OPERATION,
                       FALSE, static_cast<DWORD>(pid));
    if (game == nullptr ||
        !DuplicateHandle(game, reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(event)),
                         GetCurrentProcess(), &gameBreakEvent, 0, FALSE, DUPLICATE_SAME_ACCESS) ||
        !AllocConsole())
        ExitProcess(1);
    SetConsoleTitleA(ConsoleWindowTitle);
    SetConsoleCtrlHandler(PassBreakToGame, TRUE);
    ConsoleHandoff handles = {};
    void* const target = reinterpret_cast<void*>(static_cast<std::uintptr_t>(address));
    const LONG ready = 1;
    SIZE_T written = 0;
    if (!HandOver(L"CONIN$", &handles.input) || !HandOver(L"CONOUT$", &handles.screen) ||
        !WriteProcessMemory(game, target, &handles, offsetof(ConsoleHandoff, ready), &written) ||
        !WriteProcessMemory(game, static_cast<char*>(target) + offsetof(ConsoleHandoff, ready),
                            &ready, sizeof ready, &written))
        ExitProcess(1);
    StandByBehindThisThread();
    WaitForSingleObject(game, INFINITE);
    ExitProcess(0);
}
