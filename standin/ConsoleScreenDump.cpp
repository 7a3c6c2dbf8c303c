// Reads the module's console screen back, so a test can see what the window shows
// (the banner first, the typed lines, and none of the game's own output): the game's
// own console, which the module shares or made in the game, or else the console of the
// module's keeper, which the game joins for the moment (it has no console then).
#include "ConsoleScreenDump.h"

#include "ChildConsole.h"
#include "GameOutput.h"

#include <windows.h>

#include <cstdio>

static HANDLE OpenScreen()
{
    return CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

void DumpConsoleScreen(const char* path)
{
    HANDLE screen = OpenScreen();
    const bool joined = screen == INVALID_HANDLE_VALUE && AttachChildConsole(GetCurrentProcessId());
    if (joined)
        screen = OpenScreen();
    CONSOLE_SCREEN_BUFFER_INFO info;
    std::FILE* dump = std::fopen(path, "wb");
    if (screen == INVALID_HANDLE_VALUE || dump == nullptr ||
        !GetConsoleScreenBufferInfo(screen, &info)) {
        SayError("no console screen to dump");
        if (dump != nullptr)
            std::fclose(dump);
        if (screen != INVALID_HANDLE_VALUE)
            CloseHandle(screen);
        if (joined)
            FreeConsole();
        return;
    }
    char row[512];
    const SHORT width = info.dwSize.X < 512 ? info.dwSize.X : 512;
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD got = 0;
        ReadConsoleOutputCharacterA(screen, row, static_cast<DWORD>(width), COORD{0, y}, &got);
        while (got > 0 && row[got - 1] == ' ')
            --got;
        std::fwrite(row, 1, got, dump);
        std::fputc('\n', dump);
    }
    std::fclose(dump);
    CloseHandle(screen);
    if (joined)
        FreeConsole();
}
