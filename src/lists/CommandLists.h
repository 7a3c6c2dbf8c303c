// The ten command list files: replaying one into the game, and creating missing ones.
#pragma once

// "CustomDvars1.txt" .. "CustomDvars10.txt", relative to the working directory.
extern const char* const CommandListFileNames[10];

// Sends every line of the file, in pieces of at most 511 bytes, to the game by the
// current host mode, then reports that it is done. UTF-16 and UTF-8 text (with a byte
// order mark, or without one UTF-8 as ListFileEncoding.h tells it) is sent in the
// game's ANSI code page; any other file as its bytes. A file that will not open is
// skipped without a word; one that cannot be read to its end says so instead of
// "Finished" (having sent nothing, unless it was too large to read whole first). The
// list sent is the file as it was when the replay began, whatever is done to the file
// meanwhile: a streamed file that changes ends there, as a file that cannot be read.
// A file without a mark that could be UTF-8 or ANSI says first which way it was read.
// Paced: after each few KiB of whole lines it waits for a frame of the game, so that
// the game's command buffer has run what it was sent before more arrives. Stopped by
// the player (StopListReplay) while the file is read or at a frame wait, it says how
// many lines were sent instead of that it is done.
void LoadCommandList(const char* path);

// Creates, empty, whichever of the ten files are missing; existing files are left
// exactly as they are.
void EnsureCommandListFiles();
