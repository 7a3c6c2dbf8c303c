// Lets the scanner read memory that the game's own threads may free or protect while
// it reads: a fault on such a read ends the piece of work in hand, not the game.
#pragma once

#include <cstdint>

// Installs the fault handling for a scan on the calling thread; DisarmReadFaults
// removes it again, so nothing of it outlives the scan. One scan at a time.
void ArmReadFaults();
void DisarmReadFaults();

// Calls work(context) and answers true when it returns. If meanwhile a read by this
// thread of an address in [low, high) faults, the work is abandoned at that read (it
// must own nothing that needs releasing), *faultAddress is set and the answer is
// false. A fault of another thread, at another address, or outside Arm .. Disarm goes
// on to whatever handles it otherwise.
bool RunCatchingReadFaults(void (*work)(void*), void* context, std::uintptr_t low,
                           std::uintptr_t high, std::uintptr_t* faultAddress);

// How many reads have faulted under RunCatchingReadFaults in this process: none while
// the memory being scanned stays as it was.
unsigned long CaughtReadFaults();
