// Finds code in the process's memory by a byte pattern with wildcard positions.
#pragma once

#include "host/SignatureWalk.h"

#include <cstdint>

// True if the bytes at the address match the pattern under the mask: an 'x' in the
// mask means "must equal the pattern byte", any other character means "any byte".
// The mask's length is the match length. Reads the memory unconditionally.
bool MatchSignatureAt(std::uintptr_t address, const unsigned char* pattern, const char* mask);

// The lowest of the candidates start .. start + count - 1 at which the pattern matches,
// or 0. A candidate counts only if every byte of its match lies in memory the process
// may read and execute; other memory is never read. Memory that another thread frees or
// protects while the scan runs is passed over where a read of it faults.
// The scan walks its stretches on the widest path the CPU has, chosen once per scan.
std::uintptr_t ScanForSignature(std::uintptr_t start, std::uintptr_t count,
                                const unsigned char* pattern, const char* mask);

// ScanForSignature on the given path, which must run here (ScanPathRuns): lets the
// tests and the fuzzer hold every path to the same answers.
std::uintptr_t ScanForSignatureOnPath(ScanPath path, std::uintptr_t start,
                                      std::uintptr_t count, const unsigned char* pattern,
                                      const char* mask);
