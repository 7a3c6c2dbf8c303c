// The stand-in game's console queue. The caller's text is copied at once, since the
// module frees it as soon as the entry returns.
#include "CommandQueue.h"

#include <windows.h>

#include <string>
#include <vector>

static CRITICAL_SECTION consoleLock;
static INIT_ONCE lockReady = INIT_ONCE_STATIC_INIT;
static std::vector<std::string> queued;

static BOOL CALLBACK InitializeLock(PINIT_ONCE, PVOID, PVOID*)
{
    InitializeCriticalSection(&consoleLock);
    return TRUE;
}

void LockConsoleQueue()
{
    InitOnceExecuteOnce(&lockReady, InitializeLock, nullptr, nullptr);
    EnterCriticalSection(&consoleLock);
}

void UnlockConsoleQueue()
{
    LeaveCriticalSection(&consoleLock);
}

void QueueCommandText(const char* text)
{
    queued.push_back(text);
}

void RunQueuedCommands(void (*run)(const char* text))
{
    std::vector<std::string> taken;
    LockConsoleQueue();
    taken.swap(queued);
    UnlockConsoleQueue();
    for (const std::string& text : taken)
        run(text.c_str());
}
