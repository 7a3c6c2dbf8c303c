// A list file's bytes as they were when its replay began. A replay lasts seconds to
// minutes, at the game's pace; a player who saves the file from an editor meanwhile
// (shorter, or by replacing it) must not have the rest of the replay read from the new
// version, nor a line cut where a shorter file ends.
//
// A file of up to ListFileWholeLimit is read whole, in milliseconds, from an open that
// shares reading only, so no Windows program can write it then, and closed; the memory
// goes back once its text is read. A file another program holds open for writing is
// opened sharing writing (OpenListFileForReplay) and read the same way.
//
// A larger file is streamed from that open, which keeps Windows programs out for the
// whole replay, but not a Linux program (Wine's sharing modes bind Windows programs
// only), nor a writer that held the file first. So the file's size, last write time
// and change time are taken at the open and again after each block is read, before
// any byte of the block is used, and the end counts only at the first size: a file
// shortened, grown or rewritten in place fails there, and the line it was in is never
// sent, also when the rewrite set the write time back (touch -r, cp -p), which leaves
// a new change time. Taking the stamp after the read is what makes it sound: Linux
// sets a file's times before it copies a write's bytes in, so a block that holds a new
// byte is followed by a stamp with the new times. What it cannot see: a rewrite of the
// same size within the same tick of the file system's clock (a few ms on ext4, btrfs,
// tmpfs, NTFS; 2 s on FAT) as a write just before the open. A copy would close even
// that gap, but a copy of a file this large is either memory a 32-bit game cannot
// spare or a temporary file on the player's disk for the module to own and clean up.
#include "lists/ListFileBytes.h"

#include "lists/ListReplay.h"

#include <cstdlib>

// The whole read's step between two looks at the stop flag: a slow disk or share
// still answers Ctrl+C within a block.
static const std::size_t WholeReadBlock = 64 * 1024;

// True when the open file's stamp is still the one taken at its open.
static bool FileUnchanged(ListFileBytes* bytes)
{
    ListFileStamp now;
    return ReadListFileStamp(bytes->file, &now) && now.size == bytes->stamp.size &&
           now.writeTime == bytes->stamp.writeTime && now.changeTime == bytes->stamp.changeTime;
}

// Reads the open file into bytes->whole, in blocks. False when memory runs short. A
// read error or a change leaves bytes->failed set and no bytes: known before anything
// is sent, it sends nothing. A file that grew past the size its stamp gave fills the
// buffer, one byte more than that size, and counts as changed.
static bool ReadWhole(ListFileBytes* bytes)
{
    const std::size_t capacity = static_cast<std::size_t>(bytes->stamp.size) + 1;
    unsigned char* whole = static_cast<unsigned char*>(std::malloc(capacity));
    if (whole == nullptr)
        return false;
    std::size_t size = 0;
    for (;;) {
        if (ListReplayStopped()) {
            bytes->stopped = true;
            break;
        }
        const std::size_t asked = capacity - size < WholeReadBlock ? capacity - size : WholeReadBlock;
        const std::size_t count = std::fread(whole + size, 1, asked, bytes->file);
        size += count;
        if (count < asked || size == capacity)
            break;
    }
    if (!bytes->stopped && (std::ferror(bytes->file) != 0 || size != bytes->stamp.size ||
                            !FileUnchanged(bytes)))
        bytes->failed = true;
    bytes->whole = whole;
    bytes->size = bytes->failed || bytes->stopped ? 0 : size;
    return true;
}

bool OpenListFileBytes(ListFileBytes* bytes, const char* path)
{
    bytes->file = OpenListFileForReplay(path);
    if (bytes->file == nullptr)
        return false;
    bytes->whole = nullptr;
    bytes->size = 0;
    bytes->next = 0;
    bytes->end = 0;
    bytes->bufferCount = 0;
    bytes->bufferNext = 0;
    bytes->failed = !ReadListFileStamp(bytes->file, &bytes->stamp);
    bytes->stopped = false;
    if (!bytes->failed && bytes->stamp.size <= ListFileWholeLimit && ReadWhole(bytes)) {
        std::fclose(bytes->file);
        bytes->file = nullptr;
    } else {
        std::rewind(bytes->file);
    }
    return true;
}

// The streamed file's next block, checked as ReadListFileByte says. False at its end
// or when there is none to use.
static bool ReadNextBlock(ListFileBytes* bytes)
{
    bytes->bufferCount = 0;
    bytes->bufferNext = 0;
    if (bytes->failed || bytes->stopped)
        return false;
    if (ListReplayStopped()) {
        bytes->stopped = true;
        return false;
    }
    const std::size_t count = std::fread(bytes->buffer, 1, sizeof bytes->buffer, bytes->file);
    if (std::ferror(bytes->file) != 0 || !FileUnchanged(bytes)) {
        bytes->failed = true;
        return false;
    }
    bytes->end += count;
    if (count == 0) {
        bytes->failed = bytes->end != bytes->stamp.size;
        return false;
    }
    bytes->bufferCount = count;
    return true;
}

int ReadListFileByte(ListFileBytes* bytes)
{
    if (bytes->file == nullptr)
        return bytes->next < bytes->size ? bytes->whole[bytes->next++] : EOF;
    if (bytes->bufferNext == bytes->bufferCount && !ReadNextBlock(bytes))
        return EOF;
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
    bytes->end = offset;
    if (std::fseek(bytes->file, static_cast<long>(offset), SEEK_SET) != 0)
        bytes->failed = true;
}

bool ListFileBytesFailed(const ListFileBytes* bytes)
{
    return bytes->failed;
}

bool ListFileBytesStopped(const ListFileBytes* bytes)
{
    return bytes->stopped;
}

void ReleaseListFileBytes(ListFileBytes* bytes)
{
    std::free(bytes->whole);
    bytes->whole = nullptr;
    bytes->size = 0;
    bytes->next = 0;
}

void CloseListFileBytes(ListFileBytes* bytes)
{
    if (bytes->file != nullptr)
        std::fclose(bytes->file);
    std::free(bytes->whole);
    bytes->file = nullptr;
    bytes->whole = nullptr;
}
