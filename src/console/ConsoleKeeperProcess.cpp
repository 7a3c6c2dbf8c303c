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
//   keeper's console claim before the keeper runs (ClaimConsoleForProcess) and hands it
//   to the keeper, with which it ends.
// - The keeper is a good citizen beside the game: its window opens without the focus,
//   its threads answer their windows' messages, and once the console's handles are in
//   the game it holds the game only to wait for its end.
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
// its claim is taken for it before it runs, and handed to it, so that the claim goes
// with the keeper. Held by the game, it would outlive the keeper, and Wine gives a
// process id out again: a later game with the keeper's id would find its claim taken.
static bool ClaimKeeperConsole(const PROCESS_INFORMATION& keeper)
{
    wchar_t name[64];
    std::swprintf(name, sizeof name / sizeof name[0], ConsoleClaimNameFormat,
                  static_cast<unsigned long>(keeper.dwProcessId));
    const HANDLE claim = CreateMutexW(nullptr, FALSE, name);
    HANDLE inKeeper = nullptr;
    return claim != nullptr &&
           DuplicateHandle(GetCurrentProcess(), claim, keeper.hProcess, &inKeeper, 0, FALSE,
                           DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE);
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

// Wine's server serves the keeper's console to the game, which is not attached to it,
// through the handed-over handles alone. A Wine that stopped doing so would leave the
// console blank, its reads failing: such handles are not used, and the game makes its
// console itself, as without a keeper.
static bool HandedOverHandlesWork(HANDLE input, HANDLE screen)
{
    DWORD mode = 0;
    CONSOLE_SCREEN_BUFFER_INFO info;
    return GetConsoleMode(input, &mode) && GetConsoleMode(screen, &mode) &&
           GetConsoleScreenBufferInfo(screen, &info);
}

// Wine 8's rundll32 cuts the module's name at its first comma, even inside quotes, and
// a game may live in a folder such as "Games, SSD": such a path goes by its short name,
// which has no commas. False when it still would have one.
static bool PathWithoutCommas(wchar_t* path, DWORD size)
{
    if (std::wcschr(path, L',') == nullptr)
        return true;
    wchar_t shortPath[MAX_PATH];
    const DWORD length = GetShortPathNameW(path, shortPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || length >= size ||
        std::wcschr(shortPath, L',') != nullptr)
        return false;
    std::wcscpy(path, shortPath);
    return true;
}

bool OpenConsoleInKeeperProcess(HANDLE* input, HANDLE* screen, HANDLE* breakEvent)
{
    wchar_t module[MAX_PATH];
    wchar_t system[MAX_PATH];
    const UINT systemLength = GetSystemDirectoryW(system, MAX_PATH);
    if (!ModuleFilePath(module, MAX_PATH) || !PathWithoutCommas(module, MAX_PATH) ||
        systemLength == 0 || systemLength >= MAX_PATH)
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
    // The console host takes its window's showing from the keeper's start: shown beside
    // the game, not activated, so the game keeps the focus and its input.
    // No standard handles: Wine copies the game's into the keeper, and a windowed game's
    // INVALID_HANDLE_VALUE, which is also the game's own pseudo-handle, would arrive as
    // three handles of the game with every right.
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = SW_SHOWNOACTIVATE;
    PROCESS_INFORMATION keeper = {};
    // Detached: it must not share a console the game has (a terminal's) before its own.
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE,
                        CREATE_SUSPENDED | DETACHED_PROCESS, nullptr, system, &startup, &keeper)) {
        CloseHandle(signal);
        return false;
    }
    const bool handedOver = ClaimKeeperConsole(keeper) &&
                            ResumeThread(keeper.hThread) != static_cast<DWORD>(-1) &&
                            WaitForHandoff(keeper.hProcess);
    const bool ready = handedOver && HandedOverHandlesWork(handoff.input, handoff.screen);
    if (handedOver && !ready) {
        CloseHandle(handoff.input);
        CloseHandle(handoff.screen);
    }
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

// The game, for waiting for its end: the keeper needs no more of it once the console's
// handles are in it.
static HANDLE game = nullptr;
static HANDLE gameBreakEvent = nullptr;

// Every thread of the keeper waits answering its messages. The first thread owns
// windows (rundll32's hidden one, an IME window), and a broadcast SendMessage from the
// game or any program in the prefix waits for every window's answer; a stand-by that
// takes its place pumps as well, whatever windows it is given.
static DWORD WaitAnsweringMessages(DWORD count, const HANDLE* handles)
{
    for (;;) {
        const DWORD woke =
            MsgWaitForMultipleObjects(count, handles, FALSE, INFINITE, QS_ALLINPUT);
        if (woke != WAIT_OBJECT_0 + count)
            return woke;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }
}

// Where the keeper learns of a Ctrl+Break: the console's signal, or the keyboard's raw
// input.
enum CtrlBreakSource { CtrlBreakSignalled, CtrlBreakInRawInput, CtrlBreakSources };

// A console that signals Ctrl+Break is seen in both: a Ctrl+Break from the other source
// within this time of the last one is the same key.
static const DWORD SameCtrlBreakMs = 500;
static volatile LONG lastCtrlBreakMs[CtrlBreakSources] = {};
static volatile LONG ctrlBreakSeen[CtrlBreakSources] = {};

// Passes a Ctrl+Break on to the game once: there it stops a list, and at the prompt it
// drops the line being typed, as Ctrl+C does.
static void PassCtrlBreakToGame(CtrlBreakSource source)
{
    const LONG now = static_cast<LONG>(GetTickCount());
    InterlockedExchange(&lastCtrlBreakMs[source], now);
    InterlockedExchange(&ctrlBreakSeen[source], 1);
    const int other = source == CtrlBreakSignalled ? CtrlBreakInRawInput : CtrlBreakSignalled;
    if (InterlockedCompareExchange(&ctrlBreakSeen[other], 0, 0) != 0 &&
        static_cast<DWORD>(now - InterlockedCompareExchange(&lastCtrlBreakMs[other], 0, 0)) <
            SameCtrlBreakMs)
        return;
    SetEvent(gameBreakEvent);
}

// A break key the console signals (as Windows does, and Wine for Ctrl+C in processed
// input) is passed on to the game, where it stops a list as the key itself does.
static BOOL WINAPI PassBreakToGame(DWORD event)
{
    if (event == CTRL_C_EVENT)
        SetEvent(gameBreakEvent);
    else if (event == CTRL_BREAK_EVENT)
        PassCtrlBreakToGame(CtrlBreakSignalled);
    else
        return FALSE;
    return TRUE;
}

// Wine 8 never signals Ctrl+Break, nor Wine 10 without processed input, and their line
// editing passes the key over unseen while the game's read waits. The keyboard's raw
// input, which every key of the desktop reaches without holding any up, tells of a
// Ctrl+Break (VK_CANCEL) pressed while the console's window has the focus.
static LRESULT CALLBACK NoticeCtrlBreakInConsole(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam)
{
    if (message == WM_INPUT) {
        RAWINPUT input;
        UINT size = sizeof input;
        if (GetRawInputData(reinterpret_cast<HRAWINPUT>(lParam), RID_INPUT, &input, &size,
                            sizeof(RAWINPUTHEADER)) != static_cast<UINT>(-1) &&
            input.header.dwType == RIM_TYPEKEYBOARD && input.data.keyboard.VKey == VK_CANCEL &&
            (input.data.keyboard.Flags & RI_KEY_BREAK) == 0 &&
            GetForegroundWindow() == GetConsoleWindow())
            PassCtrlBreakToGame(CtrlBreakInRawInput);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A message-only window of this thread that is sent the keyboard's raw input whatever
// window has the focus. False where there is none: a Ctrl+Break at the prompt then
// keeps the line being typed, as before.
static bool WatchKeyboardForCtrlBreak()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = NoticeCtrlBreakInConsole;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"DvarConsoleKeeperKeys";
    if (RegisterClassW(&windowClass) == 0)
        return false;
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0,
                                        HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr)
        return false;
    RAWINPUTDEVICE keyboard = {};
    keyboard.usUsagePage = 1;  // generic desktop controls
    keyboard.usUsage = 6;      // keyboard
    keyboard.dwFlags = RIDEV_INPUTSINK;
    keyboard.hwndTarget = window;
    return RegisterRawInputDevices(&keyboard, 1, sizeof keyboard) != 0;
}

static void StandByBehindThisThread();

// Behind the keeper's first thread, the one a Ctrl+Break ends, a stand-by waits. When
// the thread ahead has ended, the stand-by passes the break on, is the first thread
// now, and so puts a new stand-by behind itself: the keeper outlasts every break.
static DWORD WINAPI StandBy(void* ahead)
{
    HANDLE waits[2] = {game, static_cast<HANDLE>(ahead)};
    if (WaitAnsweringMessages(2, waits) == WAIT_OBJECT_0 + 1) {
        PassCtrlBreakToGame(CtrlBreakSignalled);
        CloseHandle(waits[1]);
        StandByBehindThisThread();
        WaitAnsweringMessages(1, &game);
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
static bool HandOver(HANDLE into, const wchar_t* device, HANDLE* inGame)
{
    const HANDLE own = CreateFileW(device, GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                   0, nullptr);
    return own != INVALID_HANDLE_VALUE &&
           DuplicateHandle(GetCurrentProcess(), own, into, inGame, 0, FALSE,
                           DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE);
}

// Where in the game the handles go, and the game's handle that may write them there.
struct HandoffTarget {
    HANDLE game;
    void* address;
};

static HandoffTarget handoffTarget = {};

// Makes the console and hands its handles over, on a thread of its own, while the first
// thread answers its windows' messages: the console host's start takes a while. The
// handle that could write into the game goes as soon as the handles are in. The thread
// then watches the keyboard for Ctrl+Break in the console's window.
static DWORD WINAPI MakeConsoleAndHandOver(void*)
{
    if (!AllocConsole())
        ExitProcess(1);
    SetConsoleTitleA(ConsoleWindowTitle);
    SetConsoleCtrlHandler(PassBreakToGame, TRUE);
    ConsoleHandoff handles = {};
    char* const target = static_cast<char*>(handoffTarget.address);
    const LONG ready = 1;
    SIZE_T written = 0;
    if (!HandOver(handoffTarget.game, L"CONIN$", &handles.input) ||
        !HandOver(handoffTarget.game, L"CONOUT$", &handles.screen) ||
        !WriteProcessMemory(handoffTarget.game, target, &handles,
                            offsetof(ConsoleHandoff, ready), &written) ||
        !WriteProcessMemory(handoffTarget.game, target + offsetof(ConsoleHandoff, ready),
                            &ready, sizeof ready, &written))
        ExitProcess(1);
    CloseHandle(handoffTarget.game);
    handoffTarget.game = nullptr;
    if (WatchKeyboardForCtrlBreak())
        WaitAnsweringMessages(1, &game);
    return 0;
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
    // The game for the hand-over, and a copy of it that can only be waited for, taken
    // from the same handle: the game's process id may name another process later.
    const HANDLE writable = OpenProcess(
        SYNCHRONIZE | PROCESS_DUP_HANDLE | PROCESS_VM_WRITE | PROCESS_VM_OPERATION, FALSE,
        static_cast<DWORD>(pid));
    if (writable == nullptr ||
        !DuplicateHandle(GetCurrentProcess(), writable, GetCurrentProcess(), &game, SYNCHRONIZE,
                         FALSE, 0) ||
        !DuplicateHandle(writable, reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(event)),
                         GetCurrentProcess(), &gameBreakEvent, 0, FALSE, DUPLICATE_SAME_ACCESS))
        ExitProcess(1);
    handoffTarget.game = writable;
    handoffTarget.address = reinterpret_cast<void*>(static_cast<std::uintptr_t>(address));
    // The stand-by first, so that it is the thread behind this one, whatever a break ends.
    StandByBehindThisThread();
    const HANDLE maker = CreateThread(nullptr, 0, MakeConsoleAndHandOver, nullptr, 0, nullptr);
    if (maker == nullptr)
        ExitProcess(1);
    CloseHandle(maker);
    WaitAnsweringMessages(1, &game);
    ExitProcess(0);
}
