// The list stop flag in the game: the interlocked operations of the platform, which the
// console's control handler thread and the worker share; and, for a console whose
// break keys come as key records (the module's under Wine), a look for them in its
// input.
#include "lists/ListStopFlag.h"

#include <windows.h>

static volatile LONG stopFlag = 0;
static HANDLE breakKeyInput = nullptr;
// The input is looked at no more often than this: under Wine each look is a round trip
// to the console host, and the frame wait checks the flag many times a frame, while a
// key a player presses may well wait a few hundredths of a second.
static const DWORD BreakKeyLookMs = 30;
static DWORD lastBreakKeyLook = 0;

void RaiseListStopFlag()
{
    InterlockedExchange(&stopFlag, 1);
}

void LowerListStopFlag()
{
    InterlockedExchange(&stopFlag, 0);
}

void WatchConsoleBreakKeys(void* consoleInput)
{
    breakKeyInput = static_cast<HANDLE>(consoleInput);
}

// Ctrl+C as a key (its character 3) or Ctrl+Break (VK_CANCEL), pressed or let go.
static bool IsBreakKey(const INPUT_RECORD& record)
{
    if (record.EventType != KEY_EVENT)
        return false;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    return key.uChar.UnicodeChar == 3 || key.wVirtualKeyCode == VK_CANCEL;
}

// A break key waiting in the input stops the list. It is taken out, with everything
// else put back in order, so the keys typed meanwhile still make the next line and a
// later list is not stopped by the same key.
static bool TakeBreakKeys()
{
    INPUT_RECORD waiting[128];
    DWORD count = 0;
    if (!PeekConsoleInputW(breakKeyInput, waiting, 128, &count) || count == 0)
        return false;
    bool found = false;
    for (DWORD i = 0; i < count && !found; ++i)
        found = IsBreakKey(waiting[i]) && waiting[i].Event.KeyEvent.bKeyDown;
    if (!found)
        return false;
    if (!ReadConsoleInputW(breakKeyInput, waiting, count, &count))
        return true;
    DWORD kept = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (!IsBreakKey(waiting[i]))
            waiting[kept++] = waiting[i];
    }
    DWORD written = 0;
    if (kept != 0)
        WriteConsoleInputW(breakKeyInput, waiting, kept, &written);
    return true;
}

bool ListStopFlagRaised()
{
    if (breakKeyInput != nullptr && GetTickCount() - lastBreakKeyLook >= BreakKeyLookMs) {
        lastBreakKeyLook = GetTickCount();
        if (TakeBreakKeys())
            RaiseListStopFlag();
    }
    return InterlockedCompareExchange(&stopFlag, 0, 0) != 0;
}
