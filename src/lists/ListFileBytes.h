// Reading a list file: its bytes as they were when its replay began, read whole or
// streamed, so that nothing another program does to the file meanwhile (an editor's
// save, a rewrite, a delete) reaches the game, and a change that could reach it ends
// the bytes as a failed read. The open and the file's stamp are the platform's
// (ListFileOpenWindows.cpp, ListFileOpenNative.cpp).
#pragma once

#include <cstddef>
#include <cstdio>

// What tells one version of a file from the next: its size, its last write time and
// its change time, as fine as the platform keeps them (100 ns on Windows and under
// Wine, which passes on the nanoseconds of Linux file systems). A program can set a
// file's write time back after rewriting it (touch -r, cp -p); the change time, which
// the system sets at every write and at every setting of the other times, it cannot.
struct ListFileStamp {
    unsigned long long size;
    unsigned long long writeTime;
    unsigned long long changeTime;
};

// The file, open for reading in binary, or null when it cannot be opened. While it is
// open, no other Windows program can write to it, replace it, rename it or delete it:
// one that tries is told that the file is in use. A file that another program already
// holds open for writing is opened sharing writing instead, so it is read all the
// same; the stamps then tell whether it changed while it was read.
std::FILE* OpenListFileForReplay(const char* path);

// The open file's stamp as it is now. False when the platform cannot tell it.
bool ReadListFileStamp(std::FILE* file, ListFileStamp* stamp);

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

// Opens the file (OpenListFileForReplay) and reads it whole, in blocks, the list's stop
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
