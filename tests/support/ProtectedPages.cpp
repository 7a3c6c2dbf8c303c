// mmap-backed test pages.
#include "support/ProtectedPages.h"

#include <sys/mman.h>
#include <unistd.h>

std::size_t TestPageSize()
{
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

unsigned char* MapTestPages(std::size_t count)
{
    void* got = mmap(nullptr, count * TestPageSize(), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return got == MAP_FAILED ? nullptr : static_cast<unsigned char*>(got);
}

bool ProtectTestPage(unsigned char* pages, std::size_t index, int protection)
{
    return mprotect(pages + index * TestPageSize(), TestPageSize(), protection) == 0;
}

void UnmapTestPages(unsigned char* pages, std::size_t count)
{
    munmap(pages, count * TestPageSize());
}

std::vector<ScanPath> RunnableScanPaths()
{
    std::vector<ScanPath> paths;
    for (ScanPath path : {ScanPath::OneByOne, ScanPath::Sse2, ScanPath::Avx2}) {
        if (ScanPathRuns(path))
            paths.push_back(path);
    }
    return paths;
}

const char* ScanPathName(ScanPath path)
{
    return path == ScanPath::Avx2 ? "AVX2" : path == ScanPath::Sse2 ? "SSE2" : "one by one";
}
