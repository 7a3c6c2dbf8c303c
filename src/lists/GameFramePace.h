// The pace of a list replay: a wait until the game has run a frame, which is when an
// engine runs what its command entry buffered.
#pragma once

// Returns once the game has most likely run one frame since the previous return: by
// every thread of the game's windows answering a message (the slowest is the one that
// runs the frames), or, in a game that never had a window, after a fixed time. Waits
// as long as the game does not answer (a map load, a window being made again), so
// nothing is sent into a game that runs no frames. False, at once, when the player
// stopped the list meanwhile (see ListReplayWatch.h).
bool WaitForGameFrame();

// Makes sure of the thread that runs the game's frames before a replay's first chunk:
// the first look goes over every thread of the system, a few ms that a frame wait
// cannot spare.
void PrepareGameFramePace();
