// The process-wide host mode. Only the worker thread reads or writes it, so no lock.
#include "host/HostMode.h"

static HostMode currentMode = SinglePlayer;
static unsigned modeChanges = 0;

void SetHostMode(HostMode mode)
{
    currentMode = mode;
    ++modeChanges;
}

unsigned HostModeChangeCount()
{
    return modeChanges;
}

HostMode CurrentHostMode()
{
    return currentMode;
}
