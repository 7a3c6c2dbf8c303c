// The native build's stand-in for a game's frame, for the tests, whose entries record
// every call at once and have no frames of their own.
#pragma once

// Called by each frame wait, when set (null: none), before the wait sees whether the
// list was stopped; a test records where the waits fall, or stops the list from it.
void SetNativeGameFrame(void (*frame)());
