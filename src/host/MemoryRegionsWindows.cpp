// The scanner's memory-region query on Windows: VirtualQuery, one region at a time.
#include "host/MemoryRegions.h"

#include <windows.h>

static const DWORD ReadableExecutable =
    PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;

// The allocation that holds this module's own image, however it was placed: the system
// loader and hand mappers alike put the whole image in one allocation. Its pages may be
// executable (lazy mappers leave every page read-write-execute), and its data holds a
// copy of the command entry's signature that the scan must never take for the game's.
static const void* OwnImageAllocation()
{
    static const void* allocation = nullptr;
    if (allocation == nullptr) {
        MEMORY_BASIC_INFORMATION own;
        if (VirtualQuery(reinterpret_cast<LPCVOID>(&OwnImageAllocation), &own, sizeof own) != 0)
            allocation = own.AllocationBase;
    }
    return allocation;
}

MemoryRegion QueryMemoryRegion(std::uintptr_t address)
{
    MEMORY_BASIC_INFORMATION info;
    if (VirtualQuery(reinterpret_cast<LPCVOID>(address), &info, sizeof info) == 0)
        return {address, 0, false};  // past the top of user space

    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(info.BaseAddress);
    // A guard page raises an exception on its first touch, which would both fault the
    // scan and disarm the guard for its owner.
    const bool usable = info.State == MEM_COMMIT && (info.Protect & ReadableExecutable) != 0 &&
                        (info.Protect & PAGE_GUARD) == 0 &&
                        info.AllocationBase != OwnImageAllocation();
    return {base, base + info.RegionSize, usable};
}
