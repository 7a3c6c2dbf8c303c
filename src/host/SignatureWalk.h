// The walk over one stretch of memory that is known to be usable: SSE2 rounds of 64
// candidates filtered by the probes, and candidates one by one at either end.
#pragma once

#include "host/SignatureProbes.h"

#include <cstdint>

// The lowest match among the candidates first .. stop, every byte of whose match is
// known to be usable; reads nothing outside that memory.
bool FindInStretch(std::uintptr_t first, std::uintptr_t stop, const unsigned char* pattern,
                   const char* mask, const Probes& probes, std::uintptr_t* found);
