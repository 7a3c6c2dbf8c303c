// The native tests' twin: POSIX has no mandatory sharing modes, so nothing keeps other
// programs out while the file is open here; the tests of that run under Wine.
#include "lists/ListFileOpen.h"

std::FILE* OpenListFileForReplay(const char* path)
{
    return std::fopen(path, "rb");
}
