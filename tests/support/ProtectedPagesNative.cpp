// mmap-backed test pages.
#include "support/ProtectedPages.h"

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

unsigned char* MapTestPagesAt(std::uintptr_t address, std::size_t count)
{
    void* page = reinterpret_cast<void*>(address & ~(TestPageSize() - 1));
    void* got = mmap(page, count * TestPageSize(), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (got == MAP_FAILED)
        return nullptr;
    if (got != page) {  // a kernel older than MAP_FIXED_NOREPLACE takes it as a hint
        munmap(got, count * TestPageSize());
        return nullptr;
    }
    return reinterpret_cast<unsigned char*>(address);
}

bool ProtectTestPage(unsigned char* pages, std::size_t index, int protection)
{
    const std::uintptr_t page =
        reinterpret_cast<std::uintptr_t>(pages + index * TestPageSize()) & ~(TestPageSize() - 1);
    return mprotect(reinterpret_cast<void*>(page), TestPageSize(), protection) == 0;
}

void UnmapTestPages(unsigned char* pages, std::size_t count)
{
    const std::uintptr_t page = reinterpret_cast<std::uintptr_t>(pages) & ~(TestPageSize() - 1);
    munmap(reinterpret_cast<void*>(page), count * TestPageSize());
}
