// A list file's bytes, taken whole when its replay begins. A replay lasts seconds to
// minutes, at the game's pace; a player who saves the file from an editor meanwhile
// (shorter, or by replacing it) must not have the rest of the replay read from the new
// version, nor a line cut where a shorter file ends. Reading it whole takes
// milliseconds, during which the file is open shared for reading only, so a Windows
// program cannot write it then either; afterwards the file is the player's again. A
// file too large to hold is read as it replays from that same open, which keeps
// Windows programs out for the whole replay instead.
#include "lists/ListFileBytes.h"

#include "lists/ListFileOpen.h"

#include <cstdlib>

// The file's size as it is now, as a first guess of the memory it needs: a byte more,
// so that a file that has not grown meanwhile ends in the first read. 0 when it is
// already too large to hold.
static std::size_t FirstCapacity(std::FILE* file)
{
    std::size_t capacity = 64 * 1024;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size >= 0 && static_cast<unsigned long>(size) >= ListFileWholeLimit)
            capacity = 0;
        else if (size >= 0)
            capacity = static_cast<std::size_t>(size) + 1;
    }
    std::rewind(file);
    return capacity;
}

// Reads the open file into bytes->whole. False when it is too large or memory runs
// short. A read error leaves bytes->failed set and no bytes: known before anything is
// sent, it sends nothing.
static bool ReadWhole(ListFileBytes* bytes)
{
    std::size_t capacity = FirstCapacity(bytes->file);
    if (capacity == 0)
        return false;
    unsigned char* whole = static_cast<unsigned char*>(std::malloc(capacity));
    std::size_t size = 0;
    while (whole != nullptr) {
        size += std::fread(whole + size, 1, capacity - size, bytes->file);
        if (size < capacity) {
            bytes->failed = std::ferror(bytes->file) != 0;
            bytes->whole = whole;
            bytes->size = bytes->failed ? 0 : size;
            return true;
        }
        if (capacity >= ListFileWholeLimit)
            break;
        unsigned char* larger = static_cast<unsigned char*>(std::realloc(whole, capacity * 2));
        if (larger == nullptr)
            break;
        whole = larger;
        capacity *= 2;
    }
    std::free(whole);
    return false;
}

bool OpenListFileBytes(ListFileBytes* bytes, const char* path)
{
    bytes->file = OpenListFileForReplay(path);
    if (bytes->file == nullptr)
        return false;
    bytes->whole = nullptr;
    bytes->size = 0;
    bytes->next = 0;
    bytes->bufferCount = 0;
    bytes->bufferNext = 0;
    bytes->failed = false;
    if (ReadWhole(bytes)) {
        std::fclose(bytes->file);
        bytes->file = nullptr;
    } else {
        std::rewind(bytes->file);
    }
    return true;
}

int ReadListFileByte(ListFileBytes* bytes)
{
    if (bytes->file == nullptr)
        return bytes->next < bytes->size ? bytes->whole[bytes->next++] : EOF;
    if (bytes->bufferNext == bytes->bufferCount) {
        bytes->bufferCount = std::fread(bytes->buffer, 1, sizeof bytes->buffer, bytes->file);
        bytes->bufferNext = 0;
        if (bytes->bufferCount == 0) {
            if (std::ferror(bytes->file))
                bytes->failed = true;
            return EOF;
        }
    }
    return bytes->buffer[bytes->bufferNext++];
}

void SeekListFileBytes(ListFileBytes* bytes, std::size_t offset)
{
    if (bytes->file == nullptr) {
        bytes->next = offset < bytes->size ? offset : bytes->size;
        return;
    }
    bytes->bufferCount = 0;
    bytes->bufferNext = 0;
    if (std::fseek(bytes->file, static_cast<long>(offset), SEEK_SET) != 0)
        bytes->failed = true;
}

bool ListFileBytesFailed(const ListFileBytes* bytes)
{
    return bytes->failed;
}

void CloseListFileBytes(ListFileBytes* bytes)
{
    if (bytes->file != nullptr)
        std::fclose(bytes->file);
    std::free(bytes->whole);
    bytes->file = nullptr;
    bytes->whole = nullptr;
}
