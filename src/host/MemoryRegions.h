// The one question the scanner asks the platform: can the process read and execute
// the memory at an address, and how far does that answer hold.
#pragma once

#include <cstdint>

struct MemoryRegion {
    std::uintptr_t base;  // first address the answer covers
    std::uintptr_t end;   // one past the last; 0 means "to the top of the address space"
    bool readableExecutable;
};

// Describes the region that holds the address. Memory the platform knows nothing of
// (a gap between mappings, or past the top of user space) is reported as a region
// that is not readable and executable, so a caller can step over it whole.
MemoryRegion QueryMemoryRegion(std::uintptr_t address);

#if !defined(_WIN32)
// The native query's two means, each on its own for the tests that hold them to each
// other: the kernel's query of one region (false where the kernel has none, before
// Linux 6.11) and the maps file, which QueryMemoryRegion falls back on.
bool QueryMemoryRegionOfKernel(std::uintptr_t address, MemoryRegion* answer);
MemoryRegion QueryMemoryRegionFromMapsFile(std::uintptr_t address);
#endif
