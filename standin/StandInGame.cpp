// A stand-in for the game: a 32-bit process whose code holds the console-command
// entries the module looks for, a few dvars those commands change, and a log of every
// call, for the end-to-end tests and for trying the module out. Like an engine, it runs
// console commands on its main thread once a frame. It loads the module by path when
// asked, or waits in its frame loop for a loader to inject it.
#include "CommandQueue.h"
#include "FrameLoop.h"
#include "GameEntries.h"
#include "HandMapper.h"
#include "MemoryChurn.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Dvar {
    const char* name;
    char value[64];
};

Dvar dvars[] = {
    {"g_speed", "190"}, {"g_gravity", "800"}, {"cg_fov", "65"},
    {"name", "Player"}, {"sv_hostname", "Stand-in"},
};

HANDLE gameOutput = INVALID_HANDLE_VALUE;
HANDLE quitEvent = nullptr;
const char* logPath = nullptr;
int lockCalls = 0;

// The game's own output: the handle it started with, never the module's streams. One
// write per line, so the module's lines never land inside one of the game's.
void Say(const char* format, ...)
{
    char text[1024] = "[game] ";
    const int prefix = 7;
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(text + prefix, sizeof text - prefix - 1, format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    if (length > static_cast<int>(sizeof text) - prefix - 2)
        length = static_cast<int>(sizeof text) - prefix - 2;
    length += prefix;
    text[length++] = '\n';
    DWORD written;
    WriteFile(gameOutput, text, static_cast<DWORD>(length), &written, nullptr);
}

// The log is opened for each line, so every line is on disk at once whatever the
// game's end; null when no log was asked for. The module's worker and the main thread
// both write it, so a line is written under the console lock.
std::FILE* OpenLog()
{
    if (logPath == nullptr)
        return nullptr;
    LockConsoleQueue();
    std::FILE* log = std::fopen(logPath, "ab");
    if (log == nullptr)
        UnlockConsoleQueue();
    return log;
}

void CloseLog(std::FILE* log)
{
    std::fclose(log);
    UnlockConsoleQueue();
}

// One log line per call; command texts as hex so line breaks and odd bytes show.
void Log(const char* kind, int first, const char* text)
{
    std::FILE* log = OpenLog();
    if (log == nullptr)
        return;
    std::fprintf(log, "%s %d ", kind, first);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        std::fprintf(log, "%02x", *p);
    std::fprintf(log, " lock=%d\n", lockCalls);
    CloseLog(log);
}

void LogEvent(const char* what)
{
    std::FILE* log = OpenLog();
    if (log == nullptr)
        return;
    std::fprintf(log, "%s\n", what);
    CloseLog(log);
}

Dvar* FindDvar(const char* name)
{
    for (Dvar& dvar : dvars) {
        if (std::strcmp(dvar.name, name) == 0)
            return &dvar;
    }
    return nullptr;
}

// Runs one console line the way a game console would: a dvar alone shows it, a dvar
// and a value set it, "quit" ends the game, "crash" crashes it.
void RunConsoleText(const char* text)
{
    char line[512];
    std::snprintf(line, sizeof line, "%s", text);
    const char* separators = " \t\r\n";
    char* context = nullptr;
    char* name = strtok_s(line, separators, &context);
    if (name == nullptr)
        return;
    char* value = strtok_s(nullptr, "\r\n", &context);
    while (value != nullptr && (*value == ' ' || *value == '\t'))
        ++value;

    if (std::strcmp(name, "quit") == 0) {
        Say("quit");
        SetEvent(quitEvent);
        return;
    }
    if (std::strcmp(name, "crash") == 0) {
        // As a game's bug ends it: an access violation on its main thread that no
        // handler of the game catches.
        Say("crash");
        LogEvent("crash");
        *static_cast<volatile int*>(nullptr) = 0;
    }
    Dvar* dvar = FindDvar(name);
    if (dvar == nullptr) {
        Say("Unknown command \"%s\"", name);
    } else if (value == nullptr || *value == '\0') {
        Say("\"%s\" is \"%s\"", dvar->name, dvar->value);
    } else {
        std::snprintf(dvar->value, sizeof dvar->value, "%s", value);
        Say("%s changed to %s", dvar->name, dvar->value);
    }
}

void SetPageProtection(unsigned char* page, DWORD protection)
{
    DWORD previous;
    if (!VirtualProtect(page, 4096, protection, &previous))
        Say("VirtualProtect failed: %lu", GetLastError());
}

// Copies of the entry's signature where the module must not find, or even touch,
// them: data that may be read but not run, no access, a guard page, and one whose
// last bytes lie in a page without access. All lie below the real entry.
void PlantDecoys()
{
    unsigned char* pages = StandInDecoyPages;
    const unsigned signatureLength = 19;
    for (unsigned i = 0; i < 4; ++i)
        std::memcpy(pages + i * 4096 + (i == 3 ? 4096 - 10 : 100), StandInScannedEntry,
                    signatureLength);
    SetPageProtection(pages, PAGE_READONLY);
    SetPageProtection(pages + 4096, PAGE_NOACCESS);
    SetPageProtection(pages + 2 * 4096, PAGE_EXECUTE_READ | PAGE_GUARD);
    SetPageProtection(pages + 3 * 4096, PAGE_EXECUTE_READ);
    SetPageProtection(pages + 4 * 4096, PAGE_NOACCESS);
}

unsigned long long CpuMilliseconds()
{
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    const unsigned long long k = (static_cast<unsigned long long>(kernel.dwHighDateTime) << 32) |
                                 kernel.dwLowDateTime;
    const unsigned long long u = (static_cast<unsigned long long>(user.dwHighDateTime) << 32) |
                                 user.dwLowDateTime;
    return (k + u) / 10000;
}

// Writes the text of the process's console screen, row by row with trailing blanks
// dropped, so a test can see what the module's console window shows.
void DumpConsoleScreen(const char* path)
{
    const HANDLE screen = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info;
    std::FILE* dump = std::fopen(path, "wb");
    if (screen == INVALID_HANDLE_VALUE || dump == nullptr ||
        !GetConsoleScreenBufferInfo(screen, &info)) {
        Say("no console screen to dump");
        if (dump != nullptr)
            std::fclose(dump);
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
}

void Usage()
{
    Say("usage: standin-game [--module DLL] [--log FILE] [--exit-after-ms N] [--no-signature]"
        " [--no-fourdeltaone] [--decoys] [--free-after-load]"
        " [--dump-console FILE] [--module2 DLL] [--hand-map DLL] [--hand-map-rwx DLL]"
        " [--reserve-module-base] [--churn]");
}

// A queued command as the main thread runs it, logged so a test sees the frame loop's
// order, not only the entry's.
void RunQueuedCommand(const char* text)
{
    Log("ran", 0, text);
    RunConsoleText(text);
}

void LogSlowFrame(unsigned gapMs, unsigned atMs)
{
    char line[64];
    std::snprintf(line, sizeof line, "slow frame ms=%u at ms=%u", gapMs, atMs);
    LogEvent(line);
}

// Until quit, the time given, or the window's close; the reason as the log names it.
const char* RunFrames(DWORD exitAfter)
{
    const DWORD started = GetTickCount();
    for (;;) {
        if (!PumpGameMessages())
            return "closed";
        RunQueuedCommands(RunQueuedCommand);
        if (WaitForSingleObject(quitEvent, 0) == WAIT_OBJECT_0)
            return "quit";
        if (exitAfter != INFINITE && GetTickCount() - started >= exitAfter)
            return "timeout";
        WaitForNextFrame();
    }
}

}  // namespace

// The scanned entry takes the console lock here, and its command routine gives it back.
extern "C" int StandInLockConsole(int id)
{
    if (id == 0x1F) {
        LockConsoleQueue();
        ++lockCalls;
    }
    return id;
}

// Both entries only queue the text: the main thread runs it on its next frame.
extern "C" int StandInScannedCommand(int first, const char* text)
{
    Log("scanned", first, text);
    QueueCommandText(text);
    UnlockConsoleQueue();
    return 0;
}

extern "C" int StandInFourDeltaOneCommand(int first, const char* text)
{
    LockConsoleQueue();
    Log("fourdeltaone", first, text);
    QueueCommandText(text);
    UnlockConsoleQueue();
    return 0;
}

int main(int argc, char** argv)
{
    gameOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    quitEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);

    const char* module = nullptr;
    const char* consoleDump = nullptr;
    DWORD exitAfter = INFINITE;
    bool noSignature = false, noFourDeltaOne = false, decoys = false, freeAfterLoad = false;
    bool handMapRwx = false, reserveModuleBase = false;
    const char* secondModule = nullptr;
    const char* handMapPath = nullptr;
    bool churn = false;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(a, "--module") == 0 && hasValue)
            module = argv[++i];
        else if (std::strcmp(a, "--module2") == 0 && hasValue)
            secondModule = argv[++i];
        else if ((std::strcmp(a, "--hand-map") == 0 || std::strcmp(a, "--hand-map-rwx") == 0) && hasValue)
            handMapRwx = std::strcmp(a, "--hand-map-rwx") == 0, handMapPath = argv[++i];
        else if (std::strcmp(a, "--reserve-module-base") == 0)
            reserveModuleBase = true;
        else if (std::strcmp(a, "--dump-console") == 0 && hasValue)
            consoleDump = argv[++i];
        else if (std::strcmp(a, "--log") == 0 && hasValue)
            logPath = argv[++i];
        else if (std::strcmp(a, "--exit-after-ms") == 0 && hasValue)
            exitAfter = static_cast<DWORD>(std::strtoul(argv[++i], nullptr, 10));
        else if (std::strcmp(a, "--no-signature") == 0)
            noSignature = true;
        else if (std::strcmp(a, "--no-fourdeltaone") == 0)
            noFourDeltaOne = true;
        else if (std::strcmp(a, "--decoys") == 0)
            decoys = true;
        else if (std::strcmp(a, "--free-after-load") == 0)
            freeAfterLoad = true;
        else if (std::strcmp(a, "--churn") == 0)
            churn = true;
        else {
            Usage();
            return 2;
        }
    }

    if (noSignature)
        RemoveEntrySignature();
    if (decoys)
        PlantDecoys();
    if (noFourDeltaOne)
        SetPageProtection(StandInFourDeltaOneEntry - 0x30, PAGE_NOACCESS);

    Say("stand-in game: entry %p, Four Delta One entry %p", StandInScannedEntry,
        StandInFourDeltaOneEntry);
    OpenGameWindow();
    ReportSlowFrames(LogSlowFrame);
    PumpGameMessages();
    if (churn) {
        if (!StartMemoryChurn()) {
            Say("no room for the memory churn");
            return 2;
        }
        Say("memory churn running below the entry, moved to %p", MovedCommandEntry());
    }
    if (module != nullptr) {
        HMODULE loaded = LoadLibraryA(module);
        if (loaded == nullptr) {
            Say("could not load %s (error %lu)", module, GetLastError());
            return 2;
        }
        LogEvent("loaded");
        if (freeAfterLoad) {
            FreeLibrary(loaded);
            Say("the loader freed the module");
            LogEvent("freed");
        }
    }
    if (secondModule != nullptr && LoadLibraryA(secondModule) == nullptr)
        Say("could not load %s (error %lu)", secondModule, GetLastError());
    if (reserveModuleBase)  // taken, so a hand-mapped module must be relocated
        VirtualAlloc(reinterpret_cast<void*>(0x10000000), 0x10000, MEM_RESERVE, PAGE_NOACCESS);
    if (handMapPath != nullptr) {
        // Logged, not said: the module may be printing its banner by now.
        const HandMapped mapped = HandMapModule(handMapPath, handMapRwx);
        if (mapped.base == nullptr) {
            Say("%s", mapped.report);
            return 2;
        }
        LogEvent(mapped.report);
    }
    char ready[32];
    std::snprintf(ready, sizeof ready, "ready pid=%lu", GetCurrentProcessId());
    LogEvent(ready);
    Say("%s", ready);

    const char* end = RunFrames(exitAfter);
    if (consoleDump != nullptr) {
        Sleep(200);  // let the module finish writing its acknowledgement of "quit"
        DumpConsoleScreen(consoleDump);
    }
    char line[96];
    if (churn) {
        std::snprintf(line, sizeof line, "churn cycles=%lu", MemoryChurnCycles());
        LogEvent(line);
    }
    std::snprintf(line, sizeof line, "longest frame gap ms=%u", LongestFrameGapMs());
    LogEvent(line);
    std::snprintf(line, sizeof line, "exit %s cpu_ms=%llu", end, CpuMilliseconds());
    LogEvent(line);
    Say("%s", line);
    ExitProcess(std::strcmp(end, "timeout") == 0 ? 3 : 0);
}
