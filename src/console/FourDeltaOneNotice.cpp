// The Four Delta One notice is given once each time the player picks the mode, not
// once for the life of the process, and not once per command sent in it.
#include "console/FourDeltaOneNotice.h"

#include "console/ConsoleTexts.h"
#include "host/HostMode.h"

static bool told = false;
// The mode choice after which the notice was last given.
static unsigned toldAtChange = 0;

void TellFourDeltaOneEntryNotCode()
{
    if (told && toldAtChange == HostModeChangeCount())
        return;
    told = true;
    toldAtChange = HostModeChangeCount();
    PrintFourDeltaOneNotCode();
}
