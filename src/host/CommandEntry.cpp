// Finds the game's command entry and hands command texts to it by the host mode.
#include "host/CommandEntry.h"

#include "console/FourDeltaOneNotice.h"
#include "host/HostMode.h"
#include "host/MemoryRegions.h"
#include "host/SignatureScanner.h"

// push 0x1F; call rel32 (any); mov eax,[esp+0Ch]; mov cl,[eax]; add esp,4; cmp cl,'p'
const unsigned char CommandEntrySignature[19] = {
    0x6A, 0x1F, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x8B, 0x44, 0x24,
    0x0C, 0x8A, 0x08, 0x83, 0xC4, 0x04, 0x80, 0xF9, 0x70};
const char CommandEntryMask[] = "xxx????xxxxxxxxxxxx";

static std::uintptr_t scannedEntry = 0;

// Every copy of this module holds the signature in its data with zeros for the call's
// displacement: this copy, whose own image the memory query leaves out, but also a
// second copy a player injected again, which a lazy injector may leave executable. A
// call to the very next instruction is no entry's, so such a match is passed over.
static bool IsCopyOfTheSignature(std::uintptr_t match)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(match);
    return bytes[3] == 0 && bytes[4] == 0 && bytes[5] == 0 && bytes[6] == 0;
}

void ResolveCommandEntry()
{
    std::uintptr_t start = CommandEntryScanStart;
    std::uintptr_t count = CommandEntryScanCount;
    for (;;) {
        const std::uintptr_t found =
            ScanForSignature(start, count, CommandEntrySignature, CommandEntryMask);
        if (found == 0 || !IsCopyOfTheSignature(found)) {
            scannedEntry = found;
            return;
        }
        count -= found + 1 - start;
        start = found + 1;
    }
}

std::uintptr_t ScannedCommandEntry()
{
    return scannedEntry;
}

static void CallEntry(std::uintptr_t entry, const char* text)
{
    reinterpret_cast<HostCommandEntry>(entry)(0, text);
}

void SubmitSinglePlayer(const char* text)
{
    if (scannedEntry != 0)
        CallEntry(scannedEntry, text);
}

void SubmitMultiplayer(const char* text)
{
    if (scannedEntry != 0)
        CallEntry(scannedEntry, text);
}

// The Four Delta One entry is a bare address with nothing to confirm it. The one thing
// checked is that the address is mapped as code: a call into anything else would fault
// for certain. In single player and multiplayer the address normally lies inside the
// game's own code, so the check passes there and the call reaches whatever function
// lies at it; nothing here can tell that apart from the real entry.
void SubmitFourDeltaOne(const char* text)
{
    const MemoryRegion region = QueryMemoryRegion(FourDeltaOneCommandEntry);
    if (!region.readableExecutable) {
        TellFourDeltaOneEntryNotCode();
        return;
    }
    CallEntry(FourDeltaOneCommandEntry, text);
}

bool CommandTextReachesGame()
{
    return CurrentHostMode() == FourDeltaOne || scannedEntry != 0;
}

void SubmitCommandText(const char* text)
{
    if (text[0] == '\0')
        return;
    switch (CurrentHostMode()) {
    case SinglePlayer:
        SubmitSinglePlayer(text);
        break;
    case Multiplayer:
        SubmitMultiplayer(text);
        break;
    case FourDeltaOne:
        SubmitFourDeltaOne(text);
        break;
    }
}
