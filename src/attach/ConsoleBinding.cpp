// Gives the module a console and streams of its own on it, and leaves the game's
// standard handles and its run-time's standard streams as the game had them. A console
// the game has is the module's too, save a Unix terminal's in a windowed game.
#include "attach/ConsoleBinding.h"
#include "lists/ListReplayWatch.h"
#include "lists/ListStopFlag.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

// Ctrl+C and Ctrl+Break in our console would otherwise end the whole game. They stop
// a list being replayed (on this handler's own thread: the replay sees it at its next
// frame wait); at the prompt they do nothing. Under Wine the module's console has no
// processed input and they arrive as keys instead (see KeepBreakKeysAsKeys).
static BOOL WINAPI SwallowBreakKeys(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    StopListReplay();
    return TRUE;
}

static const DWORD StandardHandleIds[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE,
                                           STD_ERROR_HANDLE};

static bool MainImageIsWindowed()
{
    const unsigned char* image = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
    if (image == nullptr)
        return false;
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    return nt->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI;
}

static void ProtectFromClose(const HANDLE* handles, int count, bool protect)
{
    for (int i = 0; i < count; ++i) {
        if (handles[i] != nullptr && handles[i] != INVALID_HANDLE_VALUE)
            SetHandleInformation(handles[i], HANDLE_FLAG_PROTECT_FROM_CLOSE,
                                 protect ? HANDLE_FLAG_PROTECT_FROM_CLOSE : 0);
    }
}

static HANDLE OpenConsoleDevice(const wchar_t* name)
{
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

// Wine's ntdll exports its version; the system's own has no such export.
static bool RunsUnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// A console that is a Unix terminal's: Wine's console host runs it in its terminal mode,
// where the terminal draws the text, so the console has no font (0 by 0). A console Wine
// shows in a window has one (8 by 16), its window hidden or not; so has the console a
// windowed game makes itself with AllocConsole, the only way it gets one.
static bool IsUnixTerminalConsole()
{
    if (!RunsUnderWine())
        return false;
    const HANDLE screen = OpenConsoleDevice(L"CONOUT$");
    if (screen == INVALID_HANDLE_VALUE)
        return false;
    CONSOLE_FONT_INFO font;
    const bool fontless = GetCurrentConsoleFont(screen, FALSE, &font) &&
                          font.dwFontSize.X == 0 && font.dwFontSize.Y == 0;
    CloseHandle(screen);
    return fontless;
}

// Wine 10's console host turns Ctrl+Break into CTRL_BREAK_EVENT while the input has
// ENABLE_PROCESSED_INPUT, and its server sends that event as SIGQUIT to the first
// thread of every process on the console: Wine's signal to end a thread, so the game's
// main thread ends and no handler runs. Without processed input both keys are key
// records: Ctrl+Break (VK_CANCEL) is passed over by the line editing, Ctrl+C ends the
// line being read (ConsoleLineInput.cpp), and during a replay the stop flag finds
// either in the input (ListStopFlagWindows.cpp). Wine's line editing works the same
// without it (keys, history, Backspace), while Windows' would hand Backspace over as
// a character; and Windows calls the handler for both keys, so there processed input
// stays on. A console game's own console is the game's to set.
static void KeepBreakKeysAsKeys(HANDLE input)
{
    DWORD mode = 0;
    if (!RunsUnderWine() || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode))
        return;
    SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT));
    WatchConsoleBreakKeys(input);
}

// A windowed game never inherits a console on Windows: one it has, it made itself (under
// Windows Terminal its window is never visible), and it is used as it is. Wine 8 attaches
// a windowed game started from a terminal to that terminal (Wine 10 gives it no console,
// and AllocConsole opens the module's window at once). There the module would print
// into the player's shell, and a game run in the background would be stopped by the
// terminal as soon as it read. So the module leaves that console, and only that one, and
// opens its own. FreeConsole may close the standard handles it made for the process,
// which the game's run-time holds, so they are kept open. (Wine's console handles follow
// the process's console: what the game writes to its console afterwards shows in the new
// window. Output it sends to a file or a pipe stays there.)
static bool LeaveTerminalConsole(const HANDLE* gameHandles, bool windowedGame)
{
    if (!windowedGame || !IsUnixTerminalConsole())
        return false;
    ProtectFromClose(gameHandles, 3, true);
    FreeConsole();
    ProtectFromClose(gameHandles, 3, false);
    return true;
}

// The handle the module's own stream of one direction sits on: in a console game's
// console, a copy of the game's standard handle, which may be a pipe or a file (a copy,
// so that the game's closing its own never closes ours); otherwise the console's device.
static HANDLE OwnStreamHandle(HANDLE game, bool shareGameHandles, const wchar_t* device)
{
    HANDLE copy = nullptr;
    if (shareGameHandles && game != nullptr && game != INVALID_HANDLE_VALUE &&
        DuplicateHandle(GetCurrentProcess(), game, GetCurrentProcess(), &copy, 0, FALSE,
                        DUPLICATE_SAME_ACCESS))
        return copy;
    return OpenConsoleDevice(device);
}

// A descriptor and an unbuffered text-mode stream of the module's own on the handle,
// never closed: the console lasts as long as the game.
static std::FILE* ModuleStream(HANDLE handle, int access, const char* mode)
{
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_TEXT | access);
    std::FILE* stream = descriptor != -1 ? _fdopen(descriptor, mode) : nullptr;
    if (stream == nullptr) {
        if (descriptor != -1)
            _close(descriptor);
        else
            CloseHandle(handle);
        return nullptr;
    }
    std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

#if defined(_MSC_VER) && !defined(_DLL)
// Visual Studio's static run-time (/MT) is the module's alone, so its standard streams
// can be the console's too, for any output that does not go through the loop. Their
// descriptors were made at the module's load from the game's standard handles, and
// _dup2 closes what a descriptor held: that handle is the game's, so it is made
// unclosable for the moment of the move.
static void BindPrivateStandardStream(std::FILE* own, std::FILE* standard)
{
    const int target = _fileno(standard);
    if (own == nullptr || target < 0)  // -2: the game gave it no handle
        return;
    const HANDLE held = reinterpret_cast<HANDLE>(_get_osfhandle(target));
    ProtectFromClose(&held, 1, true);
    _dup2(_fileno(own), target);
    ProtectFromClose(&held, 1, false);
    std::setvbuf(standard, nullptr, _IONBF, 0);
}
#endif

void OpenConsoleWindow(const char* title, std::FILE** input, std::FILE** output)
{
    HANDLE gameHandles[3];
    for (int i = 0; i < 3; ++i)
        gameHandles[i] = GetStdHandle(StandardHandleIds[i]);

    // Fails if the process has a console already: a console game's, used as it is
    // (its standard handles, pipes and files included), or a terminal's.
    const bool windowedGame = MainImageIsWindowed();
    bool ownConsole = AllocConsole() != 0;
    if (!ownConsole && LeaveTerminalConsole(gameHandles, windowedGame))
        ownConsole = AllocConsole() != 0;
    // AllocConsole points the process's standard handles at the new console; the
    // game's stay the game's, and the game's output stays where it sent it.
    if (ownConsole) {
        for (int i = 0; i < 3; ++i)
            SetStdHandle(StandardHandleIds[i], gameHandles[i]);
    }
    SetConsoleTitleA(title);
    SetConsoleCtrlHandler(SwallowBreakKeys, TRUE);

    const bool shareGameHandles = !ownConsole && !windowedGame;
    const HANDLE inputHandle = OwnStreamHandle(gameHandles[0], shareGameHandles, L"CONIN$");
    if (!shareGameHandles)
        KeepBreakKeysAsKeys(inputHandle);
    *input = ModuleStream(inputHandle, _O_RDONLY, "r");
    *output = ModuleStream(OwnStreamHandle(gameHandles[1], shareGameHandles, L"CONOUT$"), 0, "w");
#if defined(_MSC_VER) && !defined(_DLL)
    BindPrivateStandardStream(*input, stdin);
    BindPrivateStandardStream(*output, stdout);
    BindPrivateStandardStream(*output, stderr);
#endif
}
