// The flag by which another thread asks a list replay to stop: set on one thread,
// seen on another, so each platform makes it with its own atomic operations.
#pragma once

// Raises the flag; safe on any thread.
void RaiseListStopFlag();

// Lowers the flag.
void LowerListStopFlag();

// True while the flag is raised, as last set by any thread.
bool ListStopFlagRaised();
