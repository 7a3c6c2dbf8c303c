// The console's fixed texts: the banner, the help, the credits, the acknowledgement,
// the mode changes and the notices.
#pragma once

#include "host/HostMode.h"

void PrintBanner();
void PrintHelp();
void PrintCommandProcessed();
// In place of the acknowledgement: the line went nowhere, as the game has no entry.
void PrintCommandNotSent();
// In place of "Finished Loading": no line of the list went anywhere.
void PrintListNotSent(const char* path);
void PrintModeChanged(HostMode mode);
void PrintCredits();
void PrintEntryNotFound();
void PrintCloseDisabled();
void PrintFourDeltaOneNotCode();
// A list replay has waited a few seconds for a game that runs no frames.
void PrintWaitingForGame();
// The list file at the path, without a mark, could be UTF-8 or ANSI: says which way it
// was read.
void PrintListEncodingChosen(const char* path, bool utf8);
// The player stopped the list at the path after that many of its lines were sent.
void PrintListStopped(const char* path, unsigned long linesSent);
