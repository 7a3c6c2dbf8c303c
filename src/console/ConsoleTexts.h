// The console's fixed texts: the banner, the help, the credits, the acknowledgement,
// the mode changes, the notices and the list replay's lines.
#pragma once

#include "host/HostMode.h"

void PrintBanner();
void PrintHelp();
void PrintCommandProcessed();
// In place of the acknowledgement: the line went nowhere, as the game has no entry.
void PrintCommandNotSent();
void PrintModeChanged(HostMode mode);
void PrintCredits();
void PrintEntryNotFound();
void PrintCloseDisabled();
// Said once where the console's window is the game's and cannot be kept from closing.
void PrintCloseEndsGame();
void PrintFourDeltaOneNotCode();
// printf-style formatting into the next of four 4096-byte buffers, which it returns. A
// result stays intact until four further calls have been made. Longer results are cut
// at 4095 characters. Worker thread only: the slot index is not protected.
const char* FormatRotating(const char* format, ...);

// "!load1" .. "!load10" announce the list of that number (1 to 10).
void PrintListLoading(int number);
// The list file at the path was sent to its end.
void PrintListFinished(const char* path);
// In place of "Finished Loading": the list file at the path could not be read to its
// end (a read error, or a change while it was read).
void PrintListNotReadWhole(const char* path);
// In place of "Finished Loading": no line of the list went anywhere.
void PrintListNotSent(const char* path);
// A list replay has waited a few seconds for a game that runs no frames.
void PrintWaitingForGame();
// The list file at the path, without a mark, could be UTF-8 or ANSI: says which way it
// was read.
void PrintListEncodingChosen(const char* path, bool utf8);
// The player stopped the list at the path after that many of its lines were sent.
void PrintListStopped(const char* path, unsigned long linesSent);
