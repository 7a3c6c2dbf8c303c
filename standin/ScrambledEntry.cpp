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

// A page of the image's own, whole and alone, for the import directory to point at.
alignas(4096) static char droppedTables[4096];

void DropImportTable()
{
    BYTE* image = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    IMAGE_NT_HEADERS* nt = reinterpret_cast<IMAGE_NT_HEADERS*>(
        image + reinterpret_cast<IMAGE_DOS_HEADER*>(image)->e_lfanew);
    IMAGE_DATA_DIRECTORY* imports = &nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    DWORD old = 0;
    VirtualProtect(imports, sizeof *imports, PAGE_READWRITE, &old);
    imports->VirtualAddress = static_cast<DWORD>(reinterpret_cast<BYTE*>(droppedTables) - image);
    VirtualProtect(imports, sizeof *imports, old, &old);
    VirtualProtect(droppedTables, sizeof droppedTables, PAGE_NOACCESS, &old);
}
