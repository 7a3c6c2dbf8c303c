// The list replay's frame wait on the native build, where the entries are the tests'
// own and record every call at once: there is no frame to wait for, only the tests'
// hook and the player's stop.
#include "lists/GameFramePace.h"
#include "lists/GameFramePaceNative.h"
#include "lists/ListReplayWatch.h"

static void (*nativeFrame)() = nullptr;

void SetNativeGameFrame(void (*frame)())
{
    nativeFrame = frame;
}

void PrepareGameFramePace()
{
}

bool WaitForGameFrame()
{
    if (nativeFrame != nullptr)
        nativeFrame();
    return KeepWaitingForGame(0);
}
