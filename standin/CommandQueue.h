// The stand-in game's console queue: command texts handed in on any thread, run by the
// game's main thread once a frame, as an engine runs its console buffer.
#pragma once

// The console lock, taken by the entry's call into StandInLockConsole; recursive.
void LockConsoleQueue();
void UnlockConsoleQueue();

// Adds a copy of the text; the caller holds the console lock.
void QueueCommandText(const char* text);

// Takes every queued text, in order, and runs each with the lock released.
void RunQueuedCommands(void (*run)(const char* text));
