// One list file read as the pieces of command text it sends the game, whatever its
// encoding, from its bytes as they were when the replay began.
#pragma once

#include "lists/ListFileBytes.h"
#include "lists/ListFileText.h"

#include <cstddef>

struct ListFileReader {
    ListFileBytes bytes;
    ListFileText text;
    bool eitherWay;  // the encoding rule had to choose (see ReadListFileEncoding)
};

// Takes the file's bytes (see ListFileBytes.h) and tells its encoding. False, with
// nothing left open, when it cannot be opened (missing, or not readable).
bool OpenListFile(ListFileReader* reader, const char* path);

// The next piece: at most size - 1 bytes, ending after a line feed, NUL-terminated, in
// the game's ANSI code page; size is 512 for the game. False at the end of the text or
// on a read error, a change of the file or a stop (see ListFileBytes.h); the memory of
// a file read whole goes back then.
bool ReadListPiece(ListFileReader* reader, char* piece, std::size_t size);

// True when the pieces read so far are the file's whole text: its end was reached, and
// no read failed. Call once ReadListPiece has returned false.
bool ListFileReadWhole(ListFileReader* reader);

// True when the list was asked to stop while its bytes were read: the pieces stopped
// short of the text's end.
bool ListFileReadStopped(ListFileReader* reader);

// True when the file had no mark and could be read as UTF-8 or as ANSI: *utf8 tells
// which way the rule read it.
bool ListFileEncodingChosen(ListFileReader* reader, bool* utf8);

void CloseListFile(ListFileReader* reader);
