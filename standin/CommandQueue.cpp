// The stand-in game's command buffer. The caller's text is copied at once, since the
// module frees it as soon as the entry returns.
#include "CommandQueue.h"

#include <windows.h>

#include <cstring>
#include <vector>

static CRITICAL_SECTION consoleLock;
static INIT_ONCE lockReady = INIT_ONCE_STATIC_INIT;
// Each text is kept with its terminating NUL, one byte where an engine keeps the
// separator between two commands: a text of n bytes takes n + 1.
static std::vector<char> buffer(16384);
static std::size_t used = 0;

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

void SetCommandBufferSize(unsigned bytes)
{
    buffer.assign(bytes, '\0');
    used = 0;
}

bool QueueCommandText(const char* text)
{
    const std::size_t length = std::strlen(text) + 1;
    if (length > buffer.size() - used)
        return false;
    std::memcpy(buffer.data() + used, text, length);
    used += length;
    return true;
}

// The buffer is emptied at once, so the entry can fill it again while the frame runs
// what it took.
void RunQueuedCommands(void (*run)(const char* text))
{
    LockConsoleQueue();
    std::vector<char> taken(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(used));
    used = 0;
    UnlockConsoleQueue();
    for (std::size_t at = 0; at < taken.size(); at += std::strlen(taken.data() + at) + 1)
        run(taken.data() + at);
}
