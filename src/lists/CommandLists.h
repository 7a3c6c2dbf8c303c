// The ten command list files: replaying one into the game, and creating missing ones.
#pragma once

// "CustomDvars1.txt" .. "CustomDvars10.txt", relative to the working directory.
extern const char* const CommandListFileNames[10];

// Sends every line of the file, in pieces of at most 511 bytes, to the game by the
// current host mode, then reports that it is done. A UTF-8 byte order mark is skipped;
// a UTF-16 file (either byte order mark) is sent as the same text in UTF-8. A file that will not open is
// skipped without a word.
// Paced: after each few KiB it waits for a frame of the game, so that the game's command
// buffer has run what it was sent before more arrives.
void LoadCommandList(const char* path);

// Creates, empty, whichever of the ten files are missing; existing files are left
// exactly as they are.
void EnsureCommandListFiles();
