// Opening a list file for its replay so that it cannot change under the replay. One
// twin per platform.
#pragma once

#include <cstdio>

// The file, open for reading in binary, or null when it cannot be opened. While it is
// open, no other program can write to it, replace it, rename it or delete it: an
// editor that saves it meanwhile is told that it is in use. A file that another
// program holds open for writing cannot be opened (null), so no half-saved text is
// replayed.
std::FILE* OpenListFileForReplay(const char* path);
