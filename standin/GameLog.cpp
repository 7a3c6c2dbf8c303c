// The stand-in game's log. It is opened for each line, so every line is on disk at once
// whatever the game's end; the module's worker and the main thread both write it, so a
// line is written under the console lock.
#include "GameLog.h"

#include "CommandQueue.h"
#include "FrameLoop.h"

#include <cstdio>
#include <cstring>

static const char* logPath = nullptr;
static int lockCalls = 0;
static std::FILE* ranText = nullptr;

struct CallCount {
    const char* kind;
    unsigned count, firstMs, lastMs;
};
static CallCount callCounts[] = {
    {"scanned", 0, 0, 0}, {"fourdeltaone", 0, 0, 0}, {"ran", 0, 0, 0}};

void SetLogPath(const char* path)
{
    logPath = path;
}

void SetRanTextFile(const char* path)
{
    ranText = std::fopen(path, "wb");
}

void CountLockCall()
{
    ++lockCalls;
}

static std::FILE* OpenLog()
{
    if (logPath == nullptr)
        return nullptr;
    LockConsoleQueue();
    std::FILE* log = std::fopen(logPath, "ab");
    if (log == nullptr)
        UnlockConsoleQueue();
    return log;
}

static void CloseLog(std::FILE* log)
{
    std::fclose(log);
    UnlockConsoleQueue();
}

// True when the call was counted rather than to be logged.
static bool CountCall(const char* kind)
{
    if (ranText == nullptr)
        return false;
    for (CallCount& counted : callCounts) {
        if (std::strcmp(counted.kind, kind) != 0)
            continue;
        counted.lastMs = GameClockMs();
        if (counted.count++ == 0)
            counted.firstMs = counted.lastMs;
        return true;
    }
    return false;
}

// Command texts as hex, so line breaks and odd bytes show.
void LogCall(const char* kind, int first, const char* text)
{
    if (CountCall(kind))
        return;
    std::FILE* log = OpenLog();
    if (log == nullptr)
        return;
    std::fprintf(log, "%s %d ", kind, first);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        std::fprintf(log, "%02x", *p);
    std::fprintf(log, " lock=%d\n", lockCalls);
    CloseLog(log);
}

void LogRanText(const char* text)
{
    LogCall("ran", 0, text);
    if (ranText != nullptr)
        std::fputs(text, ranText);
}

void FlushRanText()
{
    if (ranText != nullptr)
        std::fflush(ranText);
}

void LogFrameTexts(unsigned texts, unsigned long bytes, bool endsLine)
{
    if (ranText == nullptr)
        return;
    char line[96];
    std::snprintf(line, sizeof line, "frame texts=%u bytes=%lu ends_line=%s", texts, bytes,
                  endsLine ? "yes" : "no");
    LogEvent(line);
}

void LogEvent(const char* what)
{
    std::FILE* log = OpenLog();
    if (log == nullptr)
        return;
    std::fprintf(log, "%s\n", what);
    CloseLog(log);
}

void LogCallCounts()
{
    if (ranText == nullptr)
        return;
    char line[96];
    for (const CallCount& counted : callCounts) {
        std::snprintf(line, sizeof line, "%s count=%u first_ms=%u last_ms=%u", counted.kind,
                      counted.count, counted.firstMs, counted.lastMs);
        LogEvent(line);
    }
}
