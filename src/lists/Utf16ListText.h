// Reads a UTF-16 list file as 8-bit text (UTF-8) in the same pieces as an 8-bit file.
#pragma once

#include <cstddef>
#include <cstdio>

// Where the reading of one UTF-16 file stands.
struct Utf16ListText {
    std::FILE* file;
    bool bigEndian;
    unsigned char pending[4];  // UTF-8 bytes of a character not all handed out yet
    unsigned pendingCount;
    unsigned pendingNext;
    bool holding;  // a code unit was read ahead and is still to be used
    long held;
};

// The file is open in binary mode, just past its byte order mark.
void StartUtf16ListText(Utf16ListText* text, std::FILE* file, bool bigEndian);

// Like fgets on the same text saved as UTF-8: at most size - 1 bytes, ending after a
// line feed, NUL-terminated; CR LF arrives as LF, as text mode gives it for 8-bit
// files. False when the file has nothing more.
bool ReadUtf16Piece(Utf16ListText* text, char* piece, std::size_t size);
