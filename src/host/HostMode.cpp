// The process-wide host mode. Only the worker thread reads or writes it, so no lock.
#include "host/HostMode.h"

static HostMode currentMode = SinglePlayer;

void SetHostMode(HostMode mode)
{
    currentMode = mode;
}

HostMode CurrentHostMode()
{
    return currentMode;
}
