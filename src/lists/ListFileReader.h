// One list file read as the pieces of command text it sends the game, whatever its
// encoding.
#pragma once

#include "lists/ListFileEncoding.h"
#include "lists/UnicodeListText.h"

#include <cstddef>
#include <cstdio>

struct ListFileReader {
    std::FILE* file;
    ListFileEncoding encoding;
    UnicodeListText unicode;  // used for every encoding but EightBitText
};

// Opens the file and tells its encoding. False, with nothing left open, when it cannot
// be opened.
bool OpenListFile(ListFileReader* reader, const char* path);

// The next piece: at most size - 1 bytes, ending after a line feed, NUL-terminated, in
// the game's ANSI code page; size is 512 for the game. False at the end of the text or
// on a read error.
bool ReadListPiece(ListFileReader* reader, char* piece, std::size_t size);

void CloseListFile(ListFileReader* reader);
