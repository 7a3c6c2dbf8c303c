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
