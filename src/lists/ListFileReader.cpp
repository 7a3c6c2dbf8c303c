// Chooses how a list file is read: its bytes as they were when the replay began
// (ListFileBytes), told as ANSI, UTF-8 or UTF-16 (ListFileEncoding) and read by the
// text-mode rules into pieces in the game's ANSI code page (ListFileText).
#include "lists/ListFileReader.h"

bool OpenListFile(ListFileReader* reader, const char* path)
{
    if (!OpenListFileBytes(&reader->bytes, path))
        return false;
    const ListFileEncoding encoding = ReadListFileEncoding(&reader->bytes);
    StartListFileText(&reader->text, &reader->bytes, encoding);
    return true;
}

// A NUL byte in the file ends its piece's text early: the game's entry takes C strings,
// so that is all of the piece it could ever be given.
bool ReadListPiece(ListFileReader* reader, char* piece, std::size_t size)
{
    return ReadListFilePiece(&reader->text, piece, size);
}

bool ListFileReadWhole(ListFileReader* reader)
{
    return !ListFileBytesFailed(&reader->bytes);
}

void CloseListFile(ListFileReader* reader)
{
    CloseListFileBytes(&reader->bytes);
}
