// The native tests' twin: POSIX has no mandatory sharing modes, so nothing keeps other
// programs out while the file is open here; the stamps alone tell a change.
#include "lists/ListFileBytes.h"

#include <sys/stat.h>

std::FILE* OpenListFileForReplay(const char* path)
{
    return std::fopen(path, "rb");
}

bool ReadListFileStamp(std::FILE* file, ListFileStamp* stamp)
{
    struct stat status;
    if (fstat(fileno(file), &status) != 0)
        return false;
    stamp->size = static_cast<unsigned long long>(status.st_size);
    stamp->writeTime = static_cast<unsigned long long>(status.st_mtim.tv_sec) * 1000000000ull +
                       static_cast<unsigned long long>(status.st_mtim.tv_nsec);
    stamp->changeTime = static_cast<unsigned long long>(status.st_ctim.tv_sec) * 1000000000ull +
                        static_cast<unsigned long long>(status.st_ctim.tv_nsec);
    return true;
}
