// Reads a UTF-8 or UTF-16 list file as text in the game's ANSI code page, in the same
// pieces as an 8-bit file.
#pragma once

#include "lists/AnsiCodePage.h"
#include "lists/ListFileEncoding.h"
#include "lists/Utf8Decoding.h"

#include <cstddef>
#include <cstdio>

// Where the reading of one Unicode file stands.
struct UnicodeListText {
    std::FILE* file;
    ListFileEncoding encoding;  // Utf8Text, Utf16LittleEndian or Utf16BigEndian
    unsigned char buffer[4096];
    std::size_t bufferCount;
    std::size_t bufferNext;
    Utf8Decoder utf8;
    int heldByte;  // a UTF-8 byte to decode again, or EOF
    long heldUnit;  // a UTF-16 unit read ahead, or -1
    long heldCharacter;  // a character read ahead after a CR, or -1
    bool ended;  // the file's end or a Ctrl+Z has been reached
    char pending[AnsiCharacterMaxBytes];  // a character that did not fit the last piece
    unsigned pendingCount;
};

// The file is open in binary mode, just past its byte order mark (if any).
void StartUnicodeListText(UnicodeListText* text, std::FILE* file, ListFileEncoding encoding);

// Like fgets in text mode on the same text saved in the ANSI code page: at most
// size - 1 bytes, ending after a line feed, NUL-terminated; CR LF arrives as LF and a
// Ctrl+Z ends the text. A character's bytes are never split between two pieces. size
// must exceed AnsiCharacterMaxBytes. False when the text has nothing more.
bool ReadUnicodePiece(UnicodeListText* text, char* piece, std::size_t size);
