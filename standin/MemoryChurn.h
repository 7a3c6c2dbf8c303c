// A game thread that keeps freeing and allocating executable memory where the module's
// scan passes before it reaches the command entry, for as long as the game runs.
#pragma once

// Finds room in the range the module scans, puts a working command entry right above
// it and spoils the one in the image, so that the scan must cross the churning memory
// first; then starts the thread. False, with nothing changed, if there is no room.
bool StartMemoryChurn();

// The command entry above the churning memory, once started.
void* MovedCommandEntry();

// How many times the thread has freed and allocated its memory again so far.
unsigned long MemoryChurnCycles();
