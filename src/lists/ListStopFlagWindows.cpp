// The list stop flag in the game: the interlocked operations of the platform, which the
// console's control handler thread and the worker share.
#include "lists/ListStopFlag.h"

#include <windows.h>

static volatile LONG stopFlag = 0;

void RaiseListStopFlag()
{
    InterlockedExchange(&stopFlag, 1);
}

void LowerListStopFlag()
{
    InterlockedExchange(&stopFlag, 0);
}

bool ListStopFlagRaised()
{
    return InterlockedCompareExchange(&stopFlag, 0, 0) != 0;
}
