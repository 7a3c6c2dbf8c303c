// The flag by which another thread asks a list replay to stop: set on one thread,
// seen on another, so each platform makes it with its own atomic operations.
#pragma once

// Raises the flag; safe on any thread.
void RaiseListStopFlag();

// Lowers the flag.
void LowerListStopFlag();

// True while the flag is raised, as last set by any thread, or once a break key
// (Ctrl+C, Ctrl+Break) has been typed into the console input being watched.
bool ListStopFlagRaised();

// Has ListStopFlagRaised look for break keys typed into this console input (a HANDLE)
// and take them out of it: a console whose keys arrive as key records rather than as
// signals to a control handler (Windows build only).
void WatchConsoleBreakKeys(void* consoleInput);
