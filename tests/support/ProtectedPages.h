// Real pages with chosen protections, for proving the scanner never reads what the
// process may not read and execute, and the scan paths to prove it on.
#pragma once

#include "host/SignatureWalk.h"

#include <cstddef>
#include <vector>

// Maps `count` adjacent pages, all readable and writable; null on failure.
unsigned char* MapTestPages(std::size_t count);

// Sets the protection of page `index` (PROT_* flags) of a mapping made above.
bool ProtectTestPage(unsigned char* pages, std::size_t index, int protection);

void UnmapTestPages(unsigned char* pages, std::size_t count);

std::size_t TestPageSize();

// The scan paths this machine runs, narrowest first, for tests that hold each to the
// same answers; and a path's name for their messages.
std::vector<ScanPath> RunnableScanPaths();
const char* ScanPathName(ScanPath path);
