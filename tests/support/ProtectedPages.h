// Real pages with chosen protections, for proving the scanner never reads what the
// process may not read and execute.
#pragma once

#include <cstddef>

// Maps `count` adjacent pages, all readable and writable; null on failure.
unsigned char* MapTestPages(std::size_t count);

// Sets the protection of page `index` (PROT_* flags) of a mapping made above.
bool ProtectTestPage(unsigned char* pages, std::size_t index, int protection);

void UnmapTestPages(unsigned char* pages, std::size_t count);

std::size_t TestPageSize();
