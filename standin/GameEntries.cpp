// The stand-in game's two console-command entries, in machine code of their own so
// their bytes are exactly those of the game's entry: the scanned one in .entry, the
// fixed-address one at 0x004C1030 in .fixed (both sections placed by the linker).
#include "GameEntries.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

// Entry, cdecl (int, const char*): push 0x1F; call the lock routine; load the text
// pointer and its first byte; drop the pushed id; compare with 'p'; then go on to the
// console handler with the caller's own arguments still on the stack.
asm(R"(
    .section .entry,"xr"
    .globl _StandInScannedEntry
_StandInScannedEntry:
    push $0x1f
    call _StandInLockConsole
    mov 0xc(%esp), %eax
    mov (%eax), %cl
    add $4, %esp
    cmp $0x70, %cl
    jmp _StandInScannedCommand

    .section .fixed,"xr"
    .space 0x30, 0xcc
    .globl _StandInFourDeltaOneEntry
_StandInFourDeltaOneEntry:
    jmp _StandInFourDeltaOneCommand

    .section .decoys,"aw"
    .globl _StandInDecoyPages
    .balign 4096
_StandInDecoyPages:
    .space 0x5000, 0
    .text
)");

void RemoveEntrySignature()
{
    DWORD previous;
    unsigned char* entry = StandInScannedEntry;
    VirtualProtect(entry, 19, PAGE_EXECUTE_READWRITE, &previous);
    entry[18] = 0x71;  // cmp cl, 'q'
    VirtualProtect(entry, 19, previous, &previous);
}

static void PutRelative(unsigned char* at, const void* target)
{
    const std::int32_t offset = static_cast<std::int32_t>(
        reinterpret_cast<std::uintptr_t>(target) - reinterpret_cast<std::uintptr_t>(at + 4));
    std::memcpy(at, &offset, 4);
}

// The entry's instructions, as in the image: push 0x1F; call the lock routine; load the
// text and its first byte; add esp, 4; cmp cl, 'p'; then a jump to the console handler.
bool PlaceEntryCopy(unsigned char* at)
{
    if (VirtualAlloc(at, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE) != at)
        return false;
    const unsigned char code[24] = {0x6A, 0x1F, 0xE8, 0, 0, 0, 0, 0x8B, 0x44, 0x24, 0x0C, 0x8A,
                                    0x08, 0x83, 0xC4, 0x04, 0x80, 0xF9, 0x70, 0xE9, 0, 0, 0, 0};
    std::memcpy(at, code, sizeof code);
    PutRelative(at + 3, reinterpret_cast<const void*>(&StandInLockConsole));
    PutRelative(at + 20, reinterpret_cast<const void*>(&StandInScannedCommand));
    DWORD previous;
    VirtualProtect(at, 4096, PAGE_EXECUTE_READ, &previous);
    FlushInstructionCache(GetCurrentProcess(), at, 4096);
    return true;
}
