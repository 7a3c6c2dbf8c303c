// What a list replay minds while it waits for the game: the player's request to stop
// it, and a game that has stopped answering.
#pragma once

// Asks the list being replayed to stop before its next chunk. Safe on any thread: the
// console's control handler calls it on a thread of its own.
void StopListReplay();

// A list starts: a stop asked for before it (Ctrl+C at the prompt) does not apply.
void BeginListReplay();

// True once the list being replayed has been asked to stop.
bool ListReplayStopped();

// Called again and again by a frame wait while the game does not answer, with how long
// it has not; says once per wait, when that passes a few seconds, that the game is
// loading or not answering. False when the list has been asked to stop: the wait is to end.
bool KeepWaitingForGame(unsigned long silentMs);
