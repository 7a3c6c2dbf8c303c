// The pace of a list replay: a wait until the game has run a frame, which is when an
// engine runs what its command entry buffered.
#pragma once

// Returns once the game has most likely run one frame since the previous return: by
// the game's window answering a message (its main thread pumps once a frame), or, with
// no window to ask, after a fixed time. Waits as long as a window that still exists
// does not answer (a map load), so nothing is sent into a game that runs no frames.
void WaitForGameFrame();
