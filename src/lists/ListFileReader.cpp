// Chooses how a list file is read, from one open of it that lasts the whole replay:
// an editor's save, a rewrite or a delete while the list replays is refused, so the
// game gets the file as it was when the replay began, never the start of one version
// and the rest of another, nor a line cut off where a shorter file ends. The file is
// read in binary throughout; the text-mode rules are ListFileText's.
#include "lists/ListFileReader.h"

#include "lists/ListFileOpen.h"

bool OpenListFile(ListFileReader* reader, const char* path)
{
    reader->file = OpenListFileForReplay(path);
    if (reader->file == nullptr)
        return false;
    const ListFileEncoding encoding = ReadListFileEncoding(reader->file);
    StartListFileText(&reader->text, reader->file, encoding);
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
    return std::ferror(reader->file) == 0;
}

void CloseListFile(ListFileReader* reader)
{
    std::fclose(reader->file);
}
