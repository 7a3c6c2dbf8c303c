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

// One way for both run-times, msvcrt and the Universal CRT, whose FILE is opaque: the
// standard stream keeps its FILE and its descriptor is pointed at the console handle
// with _dup2. In a windowed game the Universal CRT gives the standard streams no
// descriptor at all (_fileno is -2), so such a stream first gets one on the NUL device.
// When the descriptor already holds this very handle (a console game, pipes included)
// it is left alone: _dup2 would close the handle before copying it.
static void BindStandardStream(DWORD which, const char* mode, std::FILE* standard)
{
    const HANDLE handle = GetStdHandle(which);
    const intptr_t wanted = reinterpret_cast<intptr_t>(handle);
    bool bound = _fileno(standard) >= 0 && _get_osfhandle(_fileno(standard)) == wanted;
    if (!bound && handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        // The descriptor is never closed: closing it would close the console handle.
        const int descriptor = _open_osfhandle(wanted, _O_TEXT);
        if (descriptor != -1 &&
            (_fileno(standard) >= 0 || std::freopen("NUL", mode, standard) != nullptr))
            bound = _dup2(descriptor, _fileno(standard)) == 0;
    }
    // Only a descriptor known to be open is touched: the Visual Studio run-time ends
    // the process on a call with a descriptor that is not.
    if (bound)
        _setmode(_fileno(standard), _O_TEXT);
    std::setvbuf(standard, nullptr, _IONBF, 0);
}

void OpenConsoleWindow(const char* title)
{
    AllocConsole();  // fails if the process has a console already; that one is used
    SetConsoleTitleA(title);
    SetConsoleCtrlHandler(SwallowBreakKeys, TRUE);
    BindStandardStream(STD_OUTPUT_HANDLE, "w", stdout);
    BindStandardStream(STD_INPUT_HANDLE, "r", stdin);
    BindStandardStream(STD_ERROR_HANDLE, "w", stderr);
}

bool InputIsInteractiveConsole(std::FILE* stream)
{
    DWORD mode;
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    return GetConsoleMode(handle, &mode) != 0;
}
