// When the module's console is ready, by the wall clock the stand-in's --frame-times
// shares: waits for a process of the given executable name (in the benchmark's own
// prefix, where no other program runs), joins the console of a child of it (the
// module's keeper under Wine), and watches its screen until the banner's last line is
// there. Windowed, so that it has no console of its own to leave first.
// Usage: ConsoleReadyWatch GAME.EXE OUTPUT TIMEOUT_MS. Writes "ready unix_us=N
// attached_unix_us=M first_look=empty|banner": a banner there at the first look is only
// known to be no later than M. Exit code 0, or 1 when no banner came in time.
#include "../../tests/e2e/fixtures/ChildConsole.h"

#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

// The banner's last line, written with the rest at once.
const char BannerEnd[] = "||||||||/////| - Credits - |/////||||||||";

unsigned long long UnixMicroseconds()
{
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const unsigned long long ticks =
        (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return (ticks - 116444736000000000ull) / 10;
}

// The process id of the first process of that executable name; 0 when none runs.
DWORD FindProcess(const wchar_t* name)
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return 0;
    PROCESSENTRY32W entry;
    entry.dwSize = sizeof entry;
    DWORD found = 0;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && found == 0;
         more = Process32NextW(snapshot, &entry)) {
        if (lstrcmpiW(entry.szExeFile, name) == 0)
            found = entry.th32ProcessID;
    }
    CloseHandle(snapshot);
    return found;
}

// The banner's last line is on the screen of the joined console.
bool BannerShown(HANDLE screen)
{
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(screen, &info))
        return false;
    char row[sizeof BannerEnd];
    for (SHORT y = 0; y <= info.dwCursorPosition.Y && y < 40; ++y) {
        DWORD got = 0;
        ReadConsoleOutputCharacterA(screen, row, sizeof BannerEnd - 1, COORD{0, y}, &got);
        if (got == sizeof BannerEnd - 1 && std::memcmp(row, BannerEnd, got) == 0)
            return true;
    }
    return false;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr || count != 4)
        return 2;
    const unsigned long long deadline =
        UnixMicroseconds() + std::wcstoull(arguments[3], nullptr, 10) * 1000;
    DWORD game = 0;
    bool attached = false;
    while (!attached && UnixMicroseconds() < deadline) {
        if (game == 0)
            game = FindProcess(arguments[1]);
        attached = game != 0 && AttachConsoleOfProcess(game);
        if (!attached)
            Sleep(1);
    }
    if (!attached)
        return 1;
    const unsigned long long attachedAt = UnixMicroseconds();
    const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE)
        return 1;
    bool first = true, firstShown = false, shown = false;
    unsigned long long readyAt = 0;
    while (!shown && UnixMicroseconds() < deadline) {
        shown = BannerShown(screen);
        readyAt = UnixMicroseconds();
        if (first)
            firstShown = shown;
        first = false;
        if (!shown)
            Sleep(1);
    }
    CloseHandle(screen);
    FreeConsole();
    if (!shown)
        return 1;
    std::FILE* output = _wfopen(arguments[2], L"wb");
    if (output == nullptr)
        return 1;
    std::fprintf(output, "ready unix_us=%llu attached_unix_us=%llu first_look=%s\n", readyAt,
                 attachedAt, firstShown ? "banner" : "empty");
    std::fclose(output);
    return 0;
}
