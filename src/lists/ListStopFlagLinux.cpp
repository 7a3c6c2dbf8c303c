// The list stop flag on the native build: a standard atomic, which the tests raise from
// the worker's own thread or another.
#include "lists/ListStopFlag.h"

#include <atomic>

static std::atomic<bool> stopFlag{false};

void RaiseListStopFlag()
{
    stopFlag.store(true);
}

void LowerListStopFlag()
{
    stopFlag.store(false);
}

bool ListStopFlagRaised()
{
    return stopFlag.load();
}
