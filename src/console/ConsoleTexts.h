// The console's fixed texts: the banner, the help and the credits.
#pragma once

void PrintBanner();
void PrintHelp();
void PrintCredits();
void PrintEntryNotFound();
void PrintCloseDisabled();
