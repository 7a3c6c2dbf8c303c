// Opens the console window and points the module's stdout, stdin and stderr at it,
// unbuffered, so the command loop reaches the console without knowing of it.
#include "attach/ConsoleBinding.h"

#include "console/ConsolePlatform.h"

#include <windows.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>

// Ctrl+C and Ctrl+Break in our console would otherwise end the whole game.
static BOOL WINAPI SwallowBreakKeys(DWORD event)
{
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

// _dup2 closes what the target descriptor held before. That can be a handle the game
// itself writes to: a game started with its output redirected hands the same handle to
// every run-time in the process. So the old handle is made unclosable for the moment
// of the move, and the game keeps its output.
static bool MoveDescriptorKeepingOldHandle(int source, int target)
{
    const HANDLE old = reinterpret_cast<HANDLE>(_get_osfhandle(target));
    DWORD flags = 0;
    const bool kept = old != INVALID_HANDLE_VALUE && GetHandleInformation(old, &flags) &&
                      SetHandleInformation(old, HANDLE_FLAG_PROTECT_FROM_CLOSE,
                                           HANDLE_FLAG_PROTECT_FROM_CLOSE);
    const bool moved = _dup2(source, target) == 0;
    if (kept)
        SetHandleInformation(old, HANDLE_FLAG_PROTECT_FROM_CLOSE,
                             flags & HANDLE_FLAG_PROTECT_FROM_CLOSE);
    return moved;
}

static std::FILE* consoleInput = nullptr;
static std::FILE* consoleOutput = nullptr;

// One way for both run-times, msvcrt and the Universal CRT, whose FILE is opaque, so
// that it cannot be overwritten with another stream's. When the standard stream's
// descriptor already holds the console handle (a console game, pipes included) the
// stream is used as it is. Otherwise the handle gets a descriptor and a stream of the
// module's own, which the loop uses, and the standard stream is pointed at the same
// handle where the run-time lets it: a windowed game started without standard handles
// gives its standard streams no descriptor (_fileno is -2), and only some run-times
// let freopen give them one.
static std::FILE* BindStandardStream(DWORD which, const char* mode, std::FILE* standard)
{
    const HANDLE handle = GetStdHandle(which);
    const intptr_t wanted = reinterpret_cast<intptr_t>(handle);
    std::FILE* stream = standard;
    bool bound = _fileno(standard) >= 0 && _get_osfhandle(_fileno(standard)) == wanted;
    if (!bound && handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        // The descriptor is never closed: closing it would close the console handle.
        const int descriptor = _open_osfhandle(wanted, _O_TEXT);
        std::FILE* own = descriptor != -1 ? _fdopen(descriptor, mode) : nullptr;
        if (own != nullptr) {
            stream = own;
            std::setvbuf(own, nullptr, _IONBF, 0);
        }
        if (descriptor != -1 &&
            (_fileno(standard) >= 0 || std::freopen("NUL", mode, standard) != nullptr))
            bound = MoveDescriptorKeepingOldHandle(descriptor, _fileno(standard));
    }
    // Only a descriptor known to be open is touched: the Visual Studio run-time ends
    // the process on a call with a descriptor that is not.
    if (bound)
        _setmode(_fileno(standard), _O_TEXT);
    std::setvbuf(standard, nullptr, _IONBF, 0);
    return stream;
}

void OpenConsoleWindow(const char* title)
{
    AllocConsole();  // fails if the process has a console already; that one is used
    SetConsoleTitleA(title);
    SetConsoleCtrlHandler(SwallowBreakKeys, TRUE);
    consoleOutput = BindStandardStream(STD_OUTPUT_HANDLE, "w", stdout);
    consoleInput = BindStandardStream(STD_INPUT_HANDLE, "r", stdin);
    BindStandardStream(STD_ERROR_HANDLE, "w", stderr);
}

// Under Wine (8.0), a game started by another Windows program (the loader's --launch)
// that ends by ExitProcess while still attached to the console it opened, a few seconds
// after a line was typed there, crashes the Wine server: the console window stays open
// and frozen and the prefix's services stay behind. Let go of first, the console ends
// cleanly with the game. A game killed, or crashing, is ended by TerminateProcess, which
// never showed the fault.
void LeaveConsoleAtExit()
{
    FreeConsole();
}

std::FILE* ConsoleInputStream()
{
    return consoleInput != nullptr ? consoleInput : stdin;
}

std::FILE* ConsoleOutputStream()
{
    return consoleOutput != nullptr ? consoleOutput : stdout;
}

bool InputIsInteractiveConsole(std::FILE* stream)
{
    DWORD mode;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    return GetConsoleMode(handle, &mode) != 0;
}
