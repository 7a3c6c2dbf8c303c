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

static void BindStandardStream(DWORD which, const char* mode, std::FILE* standard)
{
    const HANDLE handle = GetStdHandle(which);
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), 0x4000);
    std::FILE* stream = descriptor != -1 ? _fdopen(descriptor, mode) : nullptr;
    // Without a handle there is no stream to copy; dereferencing the failure would
    // bring the game down, so the standard stream is then left as it was.
    if (stream != nullptr) {
#if defined(_MSC_VER)
        // The Universal CRT keeps FILE opaque; there the standard stream is moved onto
        // the same descriptor instead of being overwritten.
        _dup2(_fileno(stream), _fileno(standard));
#else
        *standard = *stream;
#endif
    }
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
