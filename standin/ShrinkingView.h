// Code memory whose reads fault for certain although the memory query calls it
// readable code: a view of a file that another program shrinks under the game.
#pragma once

// Maps a new file of its own at path as executable code in the range the module scans,
// puts a working copy of the command entry right above it and spoils the one in the
// image, so that the scan must read the view first; logs where the view lies, then
// waits up to 60 s for another program to shrink the file. False, said why, otherwise.
bool PrepareShrinkingView(const char* path, void (*log)(const char* line));
