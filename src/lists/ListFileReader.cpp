// Chooses how a list file is read. 8-bit text goes to the game as its bytes, read by
// the C run-time in text mode: CR LF arrives as LF, and a Ctrl+Z byte (0x1A) is the
// end of the file, as in every text file the run-time reads. UTF-8 and UTF-16 text is
// converted to the game's ANSI code page by the same rules, so a Ctrl+Z character ends
// such a file too: the same text sends the same commands in every encoding.
#include "lists/ListFileReader.h"

bool OpenListFile(ListFileReader* reader, const char* path)
{
    reader->file = std::fopen(path, "rb");
    if (reader->file == nullptr)
        return false;
    reader->encoding = ReadListFileEncoding(reader->file);
    if (reader->encoding == EightBitText) {
        reader->file = std::freopen(path, "r", reader->file);
        return reader->file != nullptr;
    }
    StartUnicodeListText(&reader->unicode, reader->file, reader->encoding);
    return true;
}

// fgets with 512 bytes takes at most 511 and keeps the line feed, so a long line
// arrives in several pieces and only the last carries the line break. A NUL byte in the
// file ends its piece's text early: the game's entry takes C strings, so that is all of
// the piece it could ever be given.
bool ReadListPiece(ListFileReader* reader, char* piece, std::size_t size)
{
    if (reader->encoding == EightBitText)
        return std::fgets(piece, static_cast<int>(size), reader->file) != nullptr;
    return ReadUnicodePiece(&reader->unicode, piece, size);
}

void CloseListFile(ListFileReader* reader)
{
    std::fclose(reader->file);
}
