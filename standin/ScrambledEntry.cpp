// The stand-in game's start-up stub: the scanned entry's code scrambled from the first
// moment of the process (a TLS callback, which runs before the main thread's start and
// before any DLL a loader puts in) until the main thread restores it.
#include "ScrambledEntry.h"
#include "GameEntries.h"

#include <windows.h>

#include <cstring>

static const unsigned ScrambledLength = 19;  // the whole signature
static const unsigned char ScrambleKey = 0xA5;
static bool scrambled = false;

static void FlipEntryCode()
{
    DWORD previous;
    unsigned char* entry = StandInScannedEntry;
    VirtualProtect(entry, ScrambledLength, PAGE_EXECUTE_READWRITE, &previous);
    for (unsigned i = 0; i < ScrambledLength; ++i)
        entry[i] ^= ScrambleKey;
    VirtualProtect(entry, ScrambledLength, previous, &previous);
    FlushInstructionCache(GetCurrentProcess(), entry, ScrambledLength);
}

static void NTAPI ScrambleAtProcessStart(PVOID, DWORD reason, PVOID)
{
    if (reason == DLL_PROCESS_ATTACH && !scrambled &&
        std::strstr(GetCommandLineA(), " --scrambled-entry ") != nullptr) {
        FlipEntryCode();
        scrambled = true;
    }
}

// Placed among the C run-time's TLS callbacks, so the image's TLS directory lists it.
extern "C" __attribute__((section(".CRT$XLS"), used))
const PIMAGE_TLS_CALLBACK StandInStartUpStub = ScrambleAtProcessStart;

void RunStartUpStub(unsigned long ms)
{
    if (!scrambled)
        return;
    Sleep(ms);
    FlipEntryCode();
    scrambled = false;
}
