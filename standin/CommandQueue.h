// The stand-in game's command buffer: command texts handed in on any thread, run by the
// game's main thread once a frame, as an engine runs its console buffer. Like an
// engine's, it holds a fixed number of bytes and drops whatever does not fit.
#pragma once

// The console lock, taken by the entry's call into StandInLockConsole; recursive.
void LockConsoleQueue();
void UnlockConsoleQueue();

// The buffer's size in bytes (16384 unless set); set before the first command.
void SetCommandBufferSize(unsigned bytes);

// Appends a copy of the text; the caller holds the console lock. False, and nothing
// kept, when the text does not fit in what is left of the buffer.
bool QueueCommandText(const char* text);

// Takes every queued text, in order, and runs each with the lock released.
void RunQueuedCommands(void (*run)(const char* text));
