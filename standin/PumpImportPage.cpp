// Code beside the pump's import slot (PumpImportPage.h): the room after the import
// section's data on the slot's page holds a small loop, run on the main thread, so a
// moment in which the page cannot be run shows as an execute fault of that loop.
#include "PumpImportPage.h"
#include "GameLog.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

// mov ecx, 100000; again: pause; dec ecx; jnz again; ret  (a millisecond or so).
static const unsigned char LoopCode[] = {0xB9, 0xA0, 0x86, 0x01, 0x00, 0xF3,
                                         0x90, 0x49, 0x75, 0xFB, 0xC3};
// How long the loop waits for the drop-in to repoint the slot.
static const DWORD RepointWaitMs = 10000;

static void* volatile* pumpSlot = nullptr;
static unsigned char* loopCode = nullptr;
static volatile LONG executeFaults = 0;

// The PeekMessageW slot of IMAGE's user32 imports, found by the import's name; with
// ROOM, the first free byte after IMAGE's section data on the slot's page (null when
// fewer than 16 bytes are left there).
static void* volatile* FindPumpSlot(HMODULE image, unsigned char** room)
{
    BYTE* base = reinterpret_cast<BYTE*>(image);
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    void* volatile* slot = nullptr;
    for (const IMAGE_IMPORT_DESCRIPTOR* d =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         imports.VirtualAddress != 0 && d->Name != 0 && slot == nullptr; ++d) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), "user32.dll") != 0 ||
            d->OriginalFirstThunk == 0)
            continue;
        const IMAGE_THUNK_DATA* names =
            reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        for (DWORD i = 0; names[i].u1.AddressOfData != 0; ++i) {
            if (IMAGE_SNAP_BY_ORDINAL(names[i].u1.Ordinal))
                continue;
            const IMAGE_IMPORT_BY_NAME* name =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names[i].u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(name->Name), "PeekMessageW") == 0)
                slot = reinterpret_cast<void* volatile*>(base + d->FirstThunk) + i;
        }
    }
    *room = nullptr;
    if (slot == nullptr)
        return nullptr;
    const std::uintptr_t page = reinterpret_cast<std::uintptr_t>(slot) & ~std::uintptr_t(0xFFF);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        const std::uintptr_t start =
            reinterpret_cast<std::uintptr_t>(base) + section->VirtualAddress;
        const std::uintptr_t end = (start + section->Misc.VirtualSize + 15) & ~std::uintptr_t(15);
        if (reinterpret_cast<std::uintptr_t>(slot) >= start &&
            reinterpret_cast<std::uintptr_t>(slot) < end && end >= page &&
            end + 16 <= page + 0x1000)
            *room = reinterpret_cast<unsigned char*>(end);
    }
    return slot;
}

// PeekMessageW as user32 has it: GetProcAddress, pointed at the drop-in's wrapper,
// would give the wrapper.
static void* RealPeekMessage()
{
    struct AnsiName {
        USHORT length;
        USHORT capacity;
        const char* text;
    };
    typedef LONG(NTAPI * LookUp)(HMODULE, const AnsiName*, ULONG, void**);
    const LookUp lookUp = reinterpret_cast<LookUp>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "LdrGetProcedureAddress")));
    const AnsiName name = {12, 13, "PeekMessageW"};
    void* found = nullptr;
    if (lookUp == nullptr || lookUp(GetModuleHandleW(L"user32.dll"), &name, 0, &found) != 0)
        return nullptr;
    return found;
}

// An execute fault of the loop is counted and answered as its return, so the next
// round tries again.
static LONG CALLBACK OnLoopFault(EXCEPTION_POINTERS* fault)
{
    const unsigned char* at =
        static_cast<const unsigned char*>(fault->ExceptionRecord->ExceptionAddress);
    if (fault->ExceptionRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION ||
        loopCode == nullptr || at < loopCode || at >= loopCode + sizeof LoopCode)
        return EXCEPTION_CONTINUE_SEARCH;
    InterlockedIncrement(&executeFaults);
    CONTEXT* context = fault->ContextRecord;
    context->Eip = *reinterpret_cast<DWORD*>(context->Esp);
    context->Esp += 4;
    return EXCEPTION_CONTINUE_EXECUTION;
}

// The real function in the slot, the loop in ROOM, the page PAGE_EXECUTE_READ; false
// when the drop-in pointed the slot at its wrapper again before the page was so.
static bool PreparePage(void* real, unsigned char* room)
{
    DWORD old = 0;
    if (!VirtualProtect(room, sizeof LoopCode, PAGE_EXECUTE_READWRITE, &old))
        return false;
    std::memcpy(room, LoopCode, sizeof LoopCode);
    *pumpSlot = real;
    FlushInstructionCache(GetCurrentProcess(), room, sizeof LoopCode);
    return VirtualProtect(room, sizeof LoopCode, PAGE_EXECUTE_READ, &old) && *pumpSlot == real;
}

void RunCodeBesidePumpImport()
{
    unsigned char* room = nullptr;
    for (HMODULE image : {GetModuleHandleW(nullptr), GetModuleHandleW(L"StandInPump.dll")}) {
        if (image != nullptr && pumpSlot == nullptr)
            pumpSlot = FindPumpSlot(image, &room);
        if (pumpSlot != nullptr && room == nullptr)
            pumpSlot = nullptr;
    }
    void* const real = RealPeekMessage();
    if (pumpSlot == nullptr || real == nullptr) {
        LogEvent("pump import page: no PeekMessageW import with room for code on its page");
        return;
    }
    bool prepared = false;
    for (int tries = 0; tries < 5 && !prepared; ++tries)
        prepared = PreparePage(real, room);
    if (!prepared) {
        LogEvent("pump import page: not made executable");
        return;
    }
    loopCode = room;
    AddVectoredExceptionHandler(1, OnLoopFault);
    LogPumpImportPage("made executable");
    void (*const loop)() = reinterpret_cast<void (*)()>(reinterpret_cast<void*>(room));
    const DWORD started = GetTickCount();
    while (*pumpSlot == real && GetTickCount() - started < RepointWaitMs)
        loop();
    char line[96];
    std::snprintf(line, sizeof line, "pump import repointed=%s", *pumpSlot != real ? "yes" : "no");
    LogEvent(line);
}

void LogPumpImportPage(const char* when)
{
    if (loopCode == nullptr)
        return;
    MEMORY_BASIC_INFORMATION page = {};
    VirtualQuery(const_cast<void**>(pumpSlot), &page, sizeof page);
    char line[96];
    std::snprintf(line, sizeof line, "pump import page %s protect=0x%lx execute faults=%ld", when,
                  page.Protect, executeFaults);
    LogEvent(line);
}
