// Opening a list file to take its bytes, so that no other program changes it while
// they are read. One twin per platform.
#pragma once

#include <cstdio>

// The file, open for reading in binary, or null when it cannot be opened. While it is
// open, no other Windows program can write to it, replace it, rename it or delete it:
// one that tries is told that the file is in use. A file that another program holds
// open for writing cannot be opened (null), so no half-saved text is replayed.
std::FILE* OpenListFileForReplay(const char* path);
