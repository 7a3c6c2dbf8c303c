// VirtualAlloc-backed test pages: each mapping is an allocation of its own, so that
// VirtualQuery sees its pages apart from any other memory. Pages at a given address
// come from the game image stand-in where it holds them (GameHostWindows.cpp): there
// they are taken by changing their protection from no access, and given back so.
#include "support/ProtectedPages.h"

#include <cstring>

#include <windows.h>

namespace {

// The PAGE_* value of PROT_* flags. Windows has no write-only page: write brings read.
DWORD PageProtection(int protection)
{
    const bool read = (protection & (PROT_READ | PROT_WRITE)) != 0;
    const bool write = (protection & PROT_WRITE) != 0;
    if ((protection & PROT_EXEC) != 0)
        return write ? PAGE_EXECUTE_READWRITE : read ? PAGE_EXECUTE_READ : PAGE_EXECUTE;
    return write ? PAGE_READWRITE : read ? PAGE_READONLY : PAGE_NOACCESS;
}

std::uintptr_t PageOf(const void* address)
{
    return reinterpret_cast<std::uintptr_t>(address) & ~(TestPageSize() - 1);
}

// The pages of `count` from `page` are the game stand-in's, all of them out of reach
// now (not taken by another mapping).
bool HeldByGameImage(std::uintptr_t page, std::size_t count)
{
    MEMORY_BASIC_INFORMATION info;
    return VirtualQuery(reinterpret_cast<LPCVOID>(page), &info, sizeof info) != 0 &&
           info.Type == MEM_IMAGE && info.AllocationBase == GetModuleHandleA(nullptr) &&
           info.Protect == PAGE_NOACCESS &&
           reinterpret_cast<std::uintptr_t>(info.BaseAddress) + info.RegionSize >=
               page + count * TestPageSize();
}

bool InGameImage(const void* address)
{
    MEMORY_BASIC_INFORMATION info;
    return VirtualQuery(address, &info, sizeof info) != 0 && info.Type == MEM_IMAGE &&
           info.AllocationBase == GetModuleHandleA(nullptr);
}

}  // namespace

std::size_t TestPageSize()
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwPageSize;
}

unsigned char* MapTestPages(std::size_t count)
{
    return static_cast<unsigned char*>(
        VirtualAlloc(nullptr, count * TestPageSize(), MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

// An allocation starts at a multiple of the allocation granularity (64 KiB), so the
// one for a page elsewhere begins below it; the pages between are committed with it.
unsigned char* MapTestPagesAt(std::uintptr_t address, std::size_t count)
{
    const std::uintptr_t page = PageOf(reinterpret_cast<void*>(address));
    if (HeldByGameImage(page, count)) {
        DWORD previous;
        if (VirtualProtect(reinterpret_cast<void*>(page), count * TestPageSize(), PAGE_READWRITE,
                           &previous) == 0)
            return nullptr;
        std::memset(reinterpret_cast<void*>(page), 0, count * TestPageSize());
        return reinterpret_cast<unsigned char*>(address);
    }
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const std::uintptr_t base = address & ~(std::uintptr_t(system.dwAllocationGranularity) - 1);
    const std::size_t size = PageOf(reinterpret_cast<void*>(address)) - base + count * TestPageSize();
    void* got = VirtualAlloc(reinterpret_cast<void*>(base), size, MEM_RESERVE | MEM_COMMIT,
                             PAGE_READWRITE);
    if (got == nullptr)
        return nullptr;
    if (reinterpret_cast<std::uintptr_t>(got) != base) {
        VirtualFree(got, 0, MEM_RELEASE);
        return nullptr;
    }
    return reinterpret_cast<unsigned char*>(address);
}

bool ProtectTestPage(unsigned char* pages, std::size_t index, int protection)
{
    DWORD previous;
    void* page = reinterpret_cast<void*>(PageOf(pages + index * TestPageSize()));
    return VirtualProtect(page, TestPageSize(), PageProtection(protection), &previous) != 0 &&
           FlushInstructionCache(GetCurrentProcess(), page, TestPageSize()) != 0;
}

void UnmapTestPages(unsigned char* pages, std::size_t count)
{
    if (InGameImage(pages)) {
        DWORD previous;
        VirtualProtect(reinterpret_cast<void*>(PageOf(pages)), count * TestPageSize(),
                       PAGE_NOACCESS, &previous);
        return;
    }
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(pages, &info, sizeof info) != 0)
        VirtualFree(info.AllocationBase, 0, MEM_RELEASE);
}
