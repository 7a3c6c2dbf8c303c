// The stand-in game's start-up stub, as store DRM wraps a game in: the scanned entry's
// code is scrambled before any of the game runs, and put right by the main thread.
#pragma once

// When the game was started with --scrambled-entry: the main thread runs for that long
// (the stub's work) with the signature absent, then restores the entry's code.
void RunStartUpStub(unsigned long ms);
