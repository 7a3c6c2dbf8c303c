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
// A list replay has waited a few seconds for a game that runs no frames.
void PrintWaitingForGame();
// The player stopped the list at the path after that many of its lines were sent.
void PrintListStopped(const char* path, unsigned long linesSent);
