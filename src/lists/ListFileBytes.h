// The bytes of one list file as they were when its replay began: nothing another
// program does to the file meanwhile (an editor's save, a rewrite, a delete) reaches
// the game, and a change that could reach it ends the bytes as a failed read.
#pragma once

#include "lists/ListFileOpen.h"

#include <cstddef>
#include <cstdio>

// 4 MiB, about 100,000 lines of a usual list: more than any list a player keeps, and a
// block a 32-bit game whose address space its maps have fragmented can still spare for
// the few minutes of a replay. A larger file is streamed instead, with no copy.
const std::size_t ListFileWholeLimit = 4u * 1024 * 1024;

struct ListFileBytes {
    std::FILE* file;         // open while the bytes are streamed from it, else null
    unsigned char* whole;    // the whole file, or null while it is streamed or released
    std::size_t size;        // bytes in whole
    std::size_t next;        // the next byte's offset in whole
    ListFileStamp stamp;     // the file's size and last write time at the open
    unsigned long long end;  // streamed: the file offset just past the buffer's bytes
    unsigned char buffer[16384];  // the streamed file's bytes read ahead
    std::size_t bufferCount;
    std::size_t bufferNext;
    bool failed;             // a read failed or the file changed: what follows is unknown
    bool stopped;            // the list was asked to stop while its bytes were read
};

// Opens the file (see ListFileOpen.h) and reads it whole, in blocks, the list's stop
// flag looked at before each, and closes it at once; a file over ListFileWholeLimit, or
// one memory runs short for, stays open to be streamed. Failed, with no bytes, when the
// file changed while it was read. False, with nothing left open, when it cannot be
// opened.
bool OpenListFileBytes(ListFileBytes* bytes, const char* path);

// The next byte, or EOF at the end of the file, after a read error, after a change of
// the streamed file, or once the list was asked to stop. Each block of a streamed file
// is used only once the file's stamp, taken after the block was read, is still the
// open's, and its end counts only at the size the file had then: no byte of a changed
// version is ever given.
int ReadListFileByte(ListFileBytes* bytes);

// Goes back to the byte at offset from the start (0 or just past a byte order mark).
void SeekListFileBytes(ListFileBytes* bytes, std::size_t offset);

// True when a read of the file failed or it changed, at open (then there are no
// bytes) or since (the bytes stop short of its end).
bool ListFileBytesFailed(const ListFileBytes* bytes);

// True when the bytes stopped short because the list was asked to stop.
bool ListFileBytesStopped(const ListFileBytes* bytes);

// The text has been read to its end: gives the memory of a file read whole back to
// the game at once. What ListFileBytesFailed and ListFileBytesStopped tell is kept.
void ReleaseListFileBytes(ListFileBytes* bytes);

void CloseListFileBytes(ListFileBytes* bytes);
