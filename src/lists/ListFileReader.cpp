// Chooses how a list file is read: its bytes as they were when the replay began
// (ListFileBytes), told as ANSI, UTF-8 or UTF-16 (ListFileEncoding) and read by the
// text-mode rules into pieces in the game's ANSI code page (ListFileText).
#include "lists/ListFileReader.h"

bool OpenListFile(ListFileReader* reader, const char* path)
{
    if (!OpenListFileBytes(&reader->bytes, path))
        return false;
    const ListFileEncoding encoding = ReadListFileEncoding(&reader->bytes, &reader->eitherWay);
    StartListFileText(&reader->text, &reader->bytes, encoding);
    return true;
}

// A NUL byte in the file ends its piece's text early: the game's entry takes C strings,
// so that is all of the piece it could ever be given.
bool ReadListPiece(ListFileReader* reader, char* piece, std::size_t size)
{
    if (ReadListFilePiece(&reader->text, piece, size))
        return true;
    ReleaseListFileBytes(&reader->bytes);
    return false;
}

bool ListFileReadWhole(ListFileReader* reader)
{
    return !ListFileBytesFailed(&reader->bytes) && !ListFileBytesStopped(&reader->bytes);
}

bool ListFileReadStopped(ListFileReader* reader)
{
    return ListFileBytesStopped(&reader->bytes);
}

bool ListFileEncodingChosen(ListFileReader* reader, bool* utf8)
{
    *utf8 = reader->text.encoding == Utf8Text;
    return reader->eitherWay;
}

void CloseListFile(ListFileReader* reader)
{
    CloseListFileBytes(&reader->bytes);
}
