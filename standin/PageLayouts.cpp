// The page layouts the stand-in game sets up on request, each as a game's memory may
// really look to a scan that must pass over what it may not read or run.
#include "PageLayouts.h"

#include "GameEntries.h"
#include "GameOutput.h"

#include <windows.h>

#include <cstring>

static void SetPageProtection(unsigned char* page, DWORD protection)
{
    DWORD previous;
    if (!VirtualProtect(page, 4096, protection, &previous))
        SayError("VirtualProtect failed: %lu", GetLastError());
}

// Data that may be read but not run, no access, a guard page, and one whose last bytes
// lie in a page without access. All lie below the real entry.
void PlantDecoys()
{
    unsigned char* pages = StandInDecoyPages;
    const unsigned signatureLength = 19;
    for (unsigned i = 0; i < 4; ++i)
        std::memcpy(pages + i * 4096 + (i == 3 ? 4096 - 10 : 100), StandInScannedEntry,
                    signatureLength);
    SetPageProtection(pages, PAGE_READONLY);
    SetPageProtection(pages + 4096, PAGE_NOACCESS);
    SetPageProtection(pages + 2 * 4096, PAGE_EXECUTE_READ | PAGE_GUARD);
    SetPageProtection(pages + 3 * 4096, PAGE_EXECUTE_READ);
    SetPageProtection(pages + 4 * 4096, PAGE_NOACCESS);
}

void HideFourDeltaOneEntry()
{
    SetPageProtection(StandInFourDeltaOneEntry - 0x30, PAGE_NOACCESS);
}

void ReserveModuleBase()
{
    VirtualAlloc(reinterpret_cast<void*>(0x10000000), 0x10000, MEM_RESERVE, PAGE_NOACCESS);
}
