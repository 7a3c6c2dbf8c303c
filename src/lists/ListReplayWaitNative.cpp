// The replay's waits on the native build, where the entries are the tests' own and
// record every call at once: there is no game to wait for, only the tests' hook and the
// player's stop; the break keys come as signals (StopListReplay).
#include "lists/ListReplay.h"

static void (*nativeFrame)() = nullptr;

void SetNativeGameFrame(void (*frame)())
{
    nativeFrame = frame;
}

void PrepareGameMessagePumpWait()
{
}

bool WaitForGameMessagePumps()
{
    if (nativeFrame != nullptr)
        nativeFrame();
    return KeepWaitingForGame(0);
}

bool TakeTypedBreakKeys()
{
    return false;
}
