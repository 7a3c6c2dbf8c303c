// One drop-in of ours does the work in a game, however many of them the player copied
// beside it (all of drop-in/): the first one loaded claims the game, in a small shared
// block named after the process id; each later one finds the claim, says in the first
// one's log that it stands aside, and only hands its calls on.
// The block also lists each drop-in's lookup check, so that the first one's lookup
// wrapper answers for all of them. The name dies with the process: nothing outside it
// holds the block.
#include "DropIn.h"

#include <cwchar>

// The claim's name, with the process id in decimal in place of %lu.
static const wchar_t DropInClaimNameFormat[] = L"Local\\DvarConsoleDropIn.%lu";
static const LONG MaxDropIns = 8;

struct DropInClaimBlock {
    volatile LONG count;
    struct {
        HMODULE module;
        FARPROC (*lookUp)(FARPROC found);
    } dropIns[MaxDropIns];
};

static DropInClaimBlock* claim = nullptr;

bool ClaimGameForDropIn()
{
    wchar_t name[64];
    std::swprintf(name, 64, DropInClaimNameFormat, static_cast<unsigned long>(GetCurrentProcessId()));
    const HANDLE block = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            sizeof(DropInClaimBlock), name);
    if (block == nullptr)
        return true;  // no telling: working alone beats standing aside for nobody
    const bool taken = GetLastError() == ERROR_ALREADY_EXISTS;
    claim = static_cast<DropInClaimBlock*>(
        MapViewOfFile(block, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(DropInClaimBlock)));
    if (claim == nullptr) {
        CloseHandle(block);
        return true;
    }
    // Kept open, and the view mapped, for the process's life. Every drop-in's entry
    // point runs under the loader lock, one after another: no two write at once.
    if (claim->count < MaxDropIns) {
        claim->dropIns[claim->count].module = DropInModule();
        claim->dropIns[claim->count].lookUp = LookUpOwnExport;
        InterlockedIncrement(&claim->count);
    }
    return !taken;
}

bool CheckDropInLookUp(HMODULE module, FARPROC* found)
{
    if (module == DropInModule()) {
        *found = LookUpOwnExport(*found);
        return true;
    }
    const LONG count = claim != nullptr ? claim->count : 0;
    for (LONG i = 0; i < count; ++i) {
        if (claim->dropIns[i].module == module) {
            *found = claim->dropIns[i].lookUp(*found);
            return true;
        }
    }
    return false;
}
