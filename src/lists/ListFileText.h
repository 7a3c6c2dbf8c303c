// Reads a list file's text, whatever its encoding, as pieces of command text in the
// game's ANSI code page, by the rules the C run-time's text mode reads a file by.
#pragma once

#include "lists/AnsiCodePage.h"
#include "lists/ListFileBytes.h"
#include "lists/ListFileEncoding.h"
#include "lists/Utf8Decoding.h"

#include <cstddef>

// Where the reading of one file stands.
struct ListFileText {
    ListFileBytes* bytes;
    ListFileEncoding encoding;
    Utf8Decoder utf8;
    int heldByte;  // a UTF-8 byte to decode again, or EOF
    long heldUnit;  // a UTF-16 unit read ahead, or -1
    long heldCharacter;  // a character read ahead after a CR, or -1
    long heldTextCharacter;  // a text character read ahead after a lead byte, or -1
    bool ended;  // the file's end or a Ctrl+Z has been reached
    bool leadBytes[256];  // the ANSI code page's lead bytes, for 8-bit text
    char pending[AnsiCharacterMaxBytes];  // a character that did not fit the last piece
    unsigned pendingCount;
};

// The bytes are just past their byte order mark (if any).
void StartListFileText(ListFileText* text, ListFileBytes* bytes, ListFileEncoding encoding);

// Like fgets in text mode on the same text saved in the ANSI code page: at most
// size - 1 bytes, ending after a line feed, NUL-terminated; CR LF arrives as LF and a
// Ctrl+Z ends the text. A character's bytes are never split between two pieces: not
// a converted one's, nor an 8-bit file's double-byte one's. size must exceed
// AnsiCharacterMaxBytes. False when the text has nothing more (its end, or a read
// error: ListFileBytesFailed tells them apart).
bool ReadListFilePiece(ListFileText* text, char* piece, std::size_t size);
