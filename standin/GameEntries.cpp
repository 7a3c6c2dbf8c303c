// The stand-in game's two console-command entries, in machine code of their own so
// their bytes are exactly those of the game's entry: the scanned one in .entry, the
// fixed-address one at 0x004C1030 in .fixed (both sections placed by the linker).
#include "GameEntries.h"

#include <windows.h>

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
