// A stand-in for the game: a 32-bit process whose code holds the console-command
// entries the module looks for, a few dvars those commands change, and a log of every
// call, for the end-to-end tests and for trying the module out. Like an engine, it runs
// console commands on its main thread once a frame. It loads the module by path when
// asked, or waits in its frame loop for a loader to inject it.
#include "CommandQueue.h"
#include "ConsoleScreenDump.h"
#include "FrameLoop.h"
#include "GameDvars.h"
#include "GameEntries.h"
#include "GameLog.h"
#include "GameOutput.h"
#include "HandMapper.h"
#include "HelperWindow.h"
#include "MemoryChurn.h"
#include "OwnConsole.h"
#include "PageLayouts.h"
#include "PumpImportPage.h"
#include "ScrambledEntry.h"
#include "ShrinkingView.h"
#include "StandInOptions.h"
#ifdef STANDIN_SYSTEM_DLL_CALLS
#include "SystemDllCalls.h"
#endif

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <io.h>

namespace {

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

// What the frame now running took from the buffer: how many texts, their bytes, and
// whether the last ended a line.
unsigned frameTexts = 0;
unsigned long frameBytes = 0;
bool frameEndsLine = true;

// A queued command as the main thread runs it, logged so a test sees the frame loop's
// order, not only the entry's.
void RunQueuedCommand(const char* text)
{
    const std::size_t length = std::strlen(text);
    ++frameTexts;
    frameBytes += length;
    frameEndsLine = length > 0 && text[length - 1] == '\n';
    LogRanText(text);
    RunConsoleText(text);
}

// An engine joins the texts a frame finds in its buffer and runs them line by line; a
// line whose end has not arrived yet runs as a command of its own. So a frame's last
// text without a line feed is where a line was split.
void RunFrameCommands()
{
    frameTexts = 0;
    frameBytes = 0;
    frameEndsLine = true;
    RunQueuedCommands(RunQueuedCommand);
    NoteFrameBytes(frameBytes);
    if (frameTexts != 0)
        LogFrameTexts(frameTexts, frameBytes, frameEndsLine);
}

// As an engine does, a text that does not fit in the buffer is dropped whole and said.
void ReportOverflow(int first, const char* text)
{
    LogCall("overflow", first, text);
    Say("command buffer full: a command of %u bytes was dropped",
        static_cast<unsigned>(std::strlen(text)));
}

void LogSlowFrame(unsigned gapMs, unsigned atMs)
{
    char line[64];
    std::snprintf(line, sizeof line, "slow frame ms=%u at ms=%u", gapMs, atMs);
    LogEvent(line);
}

// Until quit, the time given (0: none), or the window's close; the reason as the log
// names it.
const char* RunFrames(unsigned long exitAfterMs)
{
    const DWORD started = GetTickCount();
    for (;;) {
        if (!PumpGameMessages())
            return "closed";
        RunFrameCommands();
        FlushRanText();
        if (QuitRequested())
            return "quit";
        if (exitAfterMs != 0 && GetTickCount() - started >= exitAfterMs)
            return "timeout";
        WaitForNextFrame();
    }
}

// Whatever the switches ask to be done to the game's memory, and the module loaded or
// mapped in as asked; false, with what failed said, when the game cannot go on.
bool PrepareGame(const StandInOptions& options)
{
    if (options.scrambledMs != 0) {
        RunStartUpStub(options.scrambledMs);
        LogEvent("entry unscrambled");
    }
    if (options.importTableGone) {
        DropImportTable();
        LogEvent("import table dropped");
    }
    if (options.noSignature)
        RemoveEntrySignature();
    if (options.decoys)
        PlantDecoys();
    if (options.noFourDeltaOne)
        HideFourDeltaOneEntry();

    Say("stand-in game: entry %p, Four Delta One entry %p", StandInScannedEntry,
        StandInFourDeltaOneEntry);
    SetGameWindowHidden(options.hiddenWindow);
    OpenGameWindow();
    if (options.helperWindow || options.helperWindowEndsMs != 0)
        OpenHelperWindow(options.helperWindowEndsMs);
    ReportSlowFrames(LogSlowFrame);
    PumpGameMessages();
    if (options.churn) {
        if (!StartMemoryChurn()) {
            SayError("no room for the memory churn");
            return false;
        }
        Say("memory churn running below the entry, moved to %p", MovedCommandEntry());
    }
    if (options.shrinkingView != nullptr && !PrepareShrinkingView(options.shrinkingView, LogEvent))
        return false;
    // The game's own DLL and console come before any module, as a game's own do.
    if (options.detachWriter != nullptr && LoadLibraryA(options.detachWriter) == nullptr) {
        SayError("could not load %s (error %lu)", options.detachWriter, GetLastError());
        return false;
    }
    if (options.ownConsole && !OpenOwnConsole())
        return false;
    if (options.module != nullptr) {
        HMODULE loaded = LoadLibraryA(options.module);
        if (loaded == nullptr) {
            SayError("could not load %s (error %lu)", options.module, GetLastError());
            return false;
        }
        LogEvent("loaded");
        if (options.freeAfterLoad) {
            FreeLibrary(loaded);
            Say("the loader freed the module");
            LogEvent("freed");
        }
    }
    if (options.secondModule != nullptr && LoadLibraryA(options.secondModule) == nullptr)
        SayError("could not load %s (error %lu)", options.secondModule, GetLastError());
    if (options.reserveModuleBase)
        ReserveModuleBase();
    if (options.handMapPath != nullptr) {
        // Logged, not said: the module may be printing its banner by now.
        const HandMapped mapped = HandMapModule(options.handMapPath, options.handMapRwx);
        if (mapped.base == nullptr) {
            SayError("%s", mapped.report);
            return false;
        }
        LogEvent(mapped.report);
    }
    return true;
}

}  // namespace

// The scanned entry takes the console lock here, and its command routine gives it back.
extern "C" int StandInLockConsole(int id)
{
    if (id == 0x1F) {
        LockConsoleQueue();
        CountLockCall();
    }
    return id;
}

// Both entries only queue the text: the main thread runs it on its next frame.
extern "C" int StandInScannedCommand(int first, const char* text)
{
    LogCall("scanned", first, text);
    NoteCommandArrived();
    if (!QueueCommandText(text))
        ReportOverflow(first, text);
    UnlockConsoleQueue();
    return 0;
}

extern "C" int StandInFourDeltaOneCommand(int first, const char* text)
{
    LockConsoleQueue();
    LogCall("fourdeltaone", first, text);
    NoteCommandArrived();
    if (!QueueCommandText(text))
        ReportOverflow(first, text);
    UnlockConsoleQueue();
    return 0;
}

int main(int argc, char** argv)
{
    // Plain line feeds, as the game's own writes gave them before it printed through
    // its run-time.
    for (std::FILE* stream : {stdout, stderr}) {
        if (_fileno(stream) >= 0)
            _setmode(_fileno(stream), _O_BINARY);
    }

    StandInOptions options;
    if (!ParseStandInOptions(argc, argv, &options))
        return 2;
    SetLogPath(options.logPath);
    if (options.ranTextPath != nullptr)
        SetRanTextFile(options.ranTextPath);
    if (options.commandBufferBytes != 0)
        SetCommandBufferSize(static_cast<unsigned>(options.commandBufferBytes));
    if (options.frameMs != 0)
        SetFrameMs(static_cast<unsigned>(options.frameMs));
    SetMapLoadMs(static_cast<unsigned>(options.mapLoadMs));
    if (options.frameTimesPath != nullptr)
        KeepFrameTimes();
    SetVideoRestartMs(static_cast<unsigned>(options.restartMs));
#ifdef STANDIN_SYSTEM_DLL_CALLS
    CallSystemDlls();
#endif
    if (options.pumpPageExecutable)
        RunCodeBesidePumpImport();

    if (!PrepareGame(options))
        return 2;
    char ready[32];
    std::snprintf(ready, sizeof ready, "ready pid=%lu", GetCurrentProcessId());
    LogEvent(ready);
    Say("%s", ready);

    const char* end = RunFrames(options.exitAfterMs);
    if (options.consoleDump != nullptr) {
        Sleep(200);  // let the module finish writing its acknowledgement of "quit"
        DumpConsoleScreen(options.consoleDump);
    }
    if (options.ownConsole)
        LogOwnConsoleAtEnd();
    char line[96];
    if (options.churn) {
        std::snprintf(line, sizeof line, "churn cycles=%lu", MemoryChurnCycles());
        LogEvent(line);
    }
    LogCallCounts();
    if (options.frameTimesPath != nullptr)
        WriteFrameTimes(options.frameTimesPath);
    if (options.pumpPageExecutable)
        LogPumpImportPage("at exit");
    std::snprintf(line, sizeof line, "longest frame gap ms=%u", LongestFrameGapMs());
    LogEvent(line);
    std::snprintf(line, sizeof line, "exit %s cpu_ms=%llu", end, CpuMilliseconds());
    LogEvent(line);
    Say("%s", line);
    ExitProcess(std::strcmp(end, "timeout") == 0 ? 3 : 0);
}
