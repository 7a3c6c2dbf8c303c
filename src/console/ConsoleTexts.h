// The console's fixed texts: the banner, the help, the credits, the acknowledgement,
// the mode changes and the notices.
#pragma once

#include "host/HostMode.h"

void PrintBanner();
void PrintHelp();
void PrintCommandProcessed();
void PrintModeChanged(HostMode mode);
void PrintCredits();
void PrintEntryNotFound();
void PrintCloseDisabled();
void PrintFourDeltaOneNotCode();
