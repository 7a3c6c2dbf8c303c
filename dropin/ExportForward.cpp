// The forwarding code behind every export's stub. On entry the stack holds the export's
// index above the game's return address and arguments. Known address: the index's place
// takes it and a return jumps there, all registers as the game left them. First call:
// the address is looked up (eax, ecx, edx kept around the call), then the same.
#include "DropIn.h"

#if defined(_MSC_VER)
// The slots' address as a variable: inline assembly takes no array of unknown size.
static void* volatile* const slotTable = SystemExportSlots;

extern "C" __declspec(naked) void DropInForward()
{
    __asm {
        push eax
        push ecx
        mov ecx, slotTable
        mov eax, [esp + 8]
        mov eax, [ecx + eax * 4]
        pop ecx
        test eax, eax
        jz lookup
        mov [esp + 4], eax
        pop eax
        ret
    lookup:
        push ecx
        push edx
        push dword ptr [esp + 12]
        call ResolveSystemExport
        add esp, 4
        mov [esp + 12], eax
        pop edx
        pop ecx
        pop eax
        ret
    }
}
#else
extern "C" __attribute__((naked)) void DropInForward()
{
    __asm__(
        "pushl %eax\n\t"
        "movl 4(%esp), %eax\n\t"
        "movl _SystemExportSlots(,%eax,4), %eax\n\t"
        "testl %eax, %eax\n\t"
        "jz 1f\n\t"
        "movl %eax, 4(%esp)\n\t"
        "popl %eax\n\t"
        "ret\n"
        "1:\n\t"
        "pushl %ecx\n\t"
        "pushl %edx\n\t"
        "pushl 12(%esp)\n\t"
        "call _ResolveSystemExport\n\t"
        "addl $4, %esp\n\t"
        "movl %eax, 12(%esp)\n\t"
        "popl %edx\n\t"
        "popl %ecx\n\t"
        "popl %eax\n\t"
        "ret");
}
#endif
