// Real pages with chosen protections, for proving the scanner never reads what the
// process may not read and execute, and the scan paths to prove it on.
#pragma once

#include "host/SignatureWalk.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(_WIN32)
// The protections by their mmap names, which the Windows twin turns into PAGE_* values.
enum { PROT_NONE = 0, PROT_READ = 1, PROT_WRITE = 2, PROT_EXEC = 4 };
#else
#include <sys/mman.h>
#endif

// Maps `count` adjacent pages, all readable and writable; null on failure.
unsigned char* MapTestPages(std::size_t count);

// Maps `count` pages from the page of `address`, readable and writable, where nothing
// is mapped yet; the address itself, or null when any of them is taken.
unsigned char* MapTestPagesAt(std::uintptr_t address, std::size_t count);

// Sets the protection of page `index` (PROT_* flags) of a mapping made above.
bool ProtectTestPage(unsigned char* pages, std::size_t index, int protection);

// Unmaps a mapping made above, given as it was returned.
void UnmapTestPages(unsigned char* pages, std::size_t count);

std::size_t TestPageSize();

// The scan paths this machine runs, narrowest first, for tests that hold each to the
// same answers; and a path's name for their messages.
std::vector<ScanPath> RunnableScanPaths();
const char* ScanPathName(ScanPath path);
