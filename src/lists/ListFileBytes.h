// The bytes of one list file as they were when its replay began: read whole into
// memory at once, so nothing another program does to the file meanwhile (an editor's
// save, a rewrite, a delete) reaches the game.
#pragma once

#include <cstddef>
#include <cstdio>

// A file larger than this is not held in memory: it is read as it replays, from an
// open of the file that no Windows program can write through (see ListFileOpen.h).
const std::size_t ListFileWholeLimit = 64u * 1024 * 1024;

struct ListFileBytes {
    std::FILE* file;         // open while the bytes are streamed from it, else null
    unsigned char* whole;    // the whole file, or null while it is streamed
    std::size_t size;        // bytes in whole
    std::size_t next;        // the next byte's offset in whole
    unsigned char buffer[4096];  // the streamed file's bytes read ahead
    std::size_t bufferCount;
    std::size_t bufferNext;
    bool failed;             // a read failed: what follows it is unknown
};

// Opens the file, shared for reading only, and reads it whole (up to
// ListFileWholeLimit; beyond, or should memory run short, it stays open to be
// streamed). False, with nothing left open, when it cannot be opened.
bool OpenListFileBytes(ListFileBytes* bytes, const char* path);

// The next byte, or EOF at the end of the file or after a read error.
int ReadListFileByte(ListFileBytes* bytes);

// Goes back to the byte at offset from the start (0 or just past a byte order mark).
void SeekListFileBytes(ListFileBytes* bytes, std::size_t offset);

// True when a read of the file failed, at open (then there are no bytes) or since
// (the bytes stop short of its end).
bool ListFileBytesFailed(const ListFileBytes* bytes);

void CloseListFileBytes(ListFileBytes* bytes);
