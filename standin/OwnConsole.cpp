// The windowed game's own console (--own-console): made with AllocConsole, its window
// hidden, its first line written into it; at the end the game tells whether it still
// has that console.
#include "OwnConsole.h"

#include "GameLog.h"
#include "GameOutput.h"

#include <windows.h>

#include <cstdio>

// The window of the console the game made; the process's console is this one for as
// long as nobody else frees it.
static HWND ownConsoleWindow = nullptr;

static const char OwnConsoleLine[] = "[game] the game's own console\r\n";

bool OpenOwnConsole()
{
    if (!AllocConsole()) {
        SayError("could not make a console of its own (error %lu)", GetLastError());
        return false;
    }
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), OwnConsoleLine, sizeof OwnConsoleLine - 1,
              &written, nullptr);
    ownConsoleWindow = GetConsoleWindow();
    if (ownConsoleWindow != nullptr)
        ShowWindow(ownConsoleWindow, SW_HIDE);
    char line[64];
    std::snprintf(line, sizeof line, "own console window=%p",
                  static_cast<void*>(ownConsoleWindow));
    LogEvent(line);
    return true;
}

void LogOwnConsoleAtEnd()
{
    const HWND window = GetConsoleWindow();
    LogEvent(window != nullptr && window == ownConsoleWindow ? "own console kept"
                                                             : "own console lost");
}
