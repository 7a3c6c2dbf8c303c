// The replay of a list file into the game: its pace, the player's stop and the notice of
// a game that does not answer. The waits are the platform's (ListReplayWaitWindows.cpp,
// ListReplayWaitNative.cpp).
#pragma once

// Sends every line of the file, in pieces of at most 511 bytes, to the game by the
// current host mode, then reports that it is done. UTF-16 and UTF-8 text (with a byte
// order mark, or without one UTF-8 as ListFileText.h tells it) is sent in the game's
// ANSI code page; any other file as its bytes. A file that will not open is skipped
// without a word; one that cannot be read to its end says so instead of "Finished"
// (having sent nothing, unless it was too large to read whole first). The list sent is
// the file as it was when the replay began, whatever is done to the file meanwhile: a
// streamed file that changes ends there, as a file that cannot be read. A file without
// a mark that could be UTF-8 or ANSI says first which way it was read. Paced: after
// each few KiB of whole lines it waits until the game has pumped its messages
// (WaitForGameMessagePumps), so that the game's command buffer has run what it was
// sent before more arrives. Stopped by the player (StopListReplay) while the file is
// read or at a wait, it says how many lines were sent instead of that it is done.
void LoadCommandList(const char* path);

// Asks the list being replayed to stop before its next chunk. Safe on any thread: the
// console's control handler calls it on a thread of its own.
void StopListReplay();

// A list starts: a stop asked for before it (Ctrl+C at the prompt) does not apply.
void BeginListReplay();

// True once the list being replayed has been asked to stop, by StopListReplay or by a
// break key typed into the console input being watched (WatchConsoleBreakKeys).
bool ListReplayStopped();

// Called again and again by a wait while the game does not answer, with how long it
// has not; says once per wait, when that passes a few seconds, that the game is loading
// or not answering. False when the list has been asked to stop: the wait is to end.
bool KeepWaitingForGame(unsigned long silentMs);

// --- The platform's twins ---

// Returns once every thread of the game's windows has answered a message outside a
// modal loop of its own since the previous return (the slowest is the one that runs the
// frames, and an engine runs its command buffer right after it pumps its messages), or,
// in a game that never had a window, after a fixed time. Waits as long as the game does
// not answer (a map load, a window being made again), so nothing is sent into a game
// that runs no frames. False, at once, when the player stopped the list meanwhile.
bool WaitForGameMessagePumps();

// Makes sure of the thread that runs the game's frames before a replay's first chunk:
// the first look goes over every thread of the system, a few ms that a wait cannot
// spare.
void PrepareGameMessagePumpWait();

// True when a break key (Ctrl+C, Ctrl+Break) was typed into the console input being
// watched since the last look, which takes it out of the input. Never on the native
// build.
bool TakeTypedBreakKeys();

// Has the stop look for break keys typed into this console input (a HANDLE) and take
// them out of it: a console whose keys arrive as key records rather than as signals to
// a control handler (Windows build only). BREAK_SIGNAL, an event or null, is set for a
// break the console signalled to another process (the console's keeper) after all.
void WatchConsoleBreakKeys(void* consoleInput, void* breakSignal);

// Native twin only, for the tests, whose entries record every call at once and have no
// frames of their own: called by each wait, when set (null: none), before the wait sees
// whether the list was stopped; a test records where the waits fall, or stops the list
// from it.
void SetNativeGameFrame(void (*frame)());
