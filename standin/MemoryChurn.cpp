// The stand-in's memory churn: executable memory freed and allocated again in a loop,
// below a copy of the command entry, from before the module loads until the game ends.
#include "MemoryChurn.h"

#include "GameEntries.h"

#include <windows.h>

#include <cstdint>

namespace {

// Eight allocations of 1 MiB side by side, each freed and allocated again in turn, so
// that most of them are there when the scan asks and some go while it reads.
const unsigned SlotCount = 8;
const SIZE_T SlotSize = 1 << 20;
const SIZE_T Granularity = 0x10000;  // where VirtualAlloc may place an allocation
const SIZE_T Span = SlotCount * SlotSize + Granularity;  // the slots, then the entry

unsigned char* slots = nullptr;
unsigned char* movedEntry = nullptr;
volatile LONG cycles = 0;

// The lowest free stretch of the scanned range that holds the slots and the entry.
unsigned char* FindRoom()
{
    std::uintptr_t at = 0x00400000;
    while (at < 0x10000000) {
        MEMORY_BASIC_INFORMATION info;
        if (VirtualQuery(reinterpret_cast<LPCVOID>(at), &info, sizeof info) == 0)
            return nullptr;
        const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(info.BaseAddress);
        const std::uintptr_t end = base + info.RegionSize;
        const std::uintptr_t aligned = (at + Granularity - 1) / Granularity * Granularity;
        if (info.State == MEM_FREE && aligned < end && end - aligned >= Span)
            return reinterpret_cast<unsigned char*>(aligned);
        at = end;
    }
    return nullptr;
}

bool AllocateSlot(unsigned index)
{
    unsigned char* slot = slots + index * SlotSize;
    return VirtualAlloc(slot, SlotSize, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE) == slot;
}

// A slot that another allocation took meanwhile is tried again on the next round.
DWORD WINAPI Churn(LPVOID)
{
    bool present[SlotCount];
    for (unsigned i = 0; i < SlotCount; ++i)
        present[i] = true;
    for (;;) {
        for (unsigned i = 0; i < SlotCount; ++i) {
            if (present[i])
                VirtualFree(slots + i * SlotSize, 0, MEM_RELEASE);
            present[i] = AllocateSlot(i);
            if (present[i])
                slots[i * SlotSize] = 0xC3;  // touched, as a program's new code would be
            InterlockedIncrement(&cycles);
        }
    }
}

}  // namespace

bool StartMemoryChurn()
{
    unsigned char* room = FindRoom();
    if (room == nullptr)
        return false;
    slots = room;
    for (unsigned i = 0; i < SlotCount; ++i) {
        if (!AllocateSlot(i))
            return false;
    }
    movedEntry = room + SlotCount * SlotSize;
    if (!PlaceEntryCopy(movedEntry))
        return false;
    RemoveEntrySignature();
    return CreateThread(nullptr, 0, Churn, nullptr, 0, nullptr) != nullptr;
}

void* MovedCommandEntry()
{
    return movedEntry;
}

unsigned long MemoryChurnCycles()
{
    return static_cast<unsigned long>(cycles);
}
