// Opening a list file to take its bytes, and telling whether another program has
// changed it since. One twin per platform.
#pragma once

#include <cstdio>

// What tells one version of a file from the next: its size and its last write time,
// as fine as the platform keeps it (100 ns on Windows and under Wine, which passes on
// the nanoseconds of Linux file systems).
struct ListFileStamp {
    unsigned long long size;
    unsigned long long writeTime;
};

// The file, open for reading in binary, or null when it cannot be opened. While it is
// open, no other Windows program can write to it, replace it, rename it or delete it:
// one that tries is told that the file is in use. A file that another program already
// holds open for writing is opened sharing writing instead, so it is read all the
// same; the stamps then tell whether it changed while it was read.
std::FILE* OpenListFileForReplay(const char* path);

// The open file's stamp as it is now. False when the platform cannot tell it.
bool ReadListFileStamp(std::FILE* file, ListFileStamp* stamp);
