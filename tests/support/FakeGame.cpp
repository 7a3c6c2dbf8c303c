// The fake entries are real code: the signature's own instructions run (push, call),
// and the call lands on a trampoline that drops what they pushed and jumps to a
// recording function, which takes the caller's arguments where the entry got them: in
// registers on x86-64, on the stack (cdecl) on 32-bit x86, as in the game.
#include "support/FakeGame.h"

#include "host/CommandEntry.h"
#include "support/ProtectedPages.h"

#include <cstring>
#include <mutex>

#if defined(__x86_64__) || defined(_M_X64)
#define FAKE_ENTRIES_X86_64 1
#elif defined(__i386__) || defined(_M_IX86)
#define FAKE_ENTRIES_X86 1
#endif

std::vector<EntryCall> entryCalls;

namespace {

std::vector<unsigned char*> planted;
std::mutex callsLock;

void Record(const char* entry, int first, const char* text)
{
    std::lock_guard<std::mutex> hold(callsLock);
    entryCalls.push_back({entry, first, text});
}

int HOST_CDECL RecordScanned(int first, const char* text)
{
    Record("scanned", first, text);
    return 0;
}

int HOST_CDECL RecordFourDeltaOne(int first, const char* text)
{
    Record("fourdeltaone", first, text);
    return 0;
}

// Two pages from the address's page, for code that may run past the first.
unsigned char* MapPageAt(std::uintptr_t address)
{
    unsigned char* got = MapTestPagesAt(address, 2);
    if (got != nullptr)
        planted.push_back(got);
    return got;
}

typedef int(HOST_CDECL* Recorder)(int, const char*);

// x86-64: movabs rax, target; jmp rax. 32-bit x86: mov eax, target; jmp eax.
unsigned char* WriteJump(unsigned char* at, Recorder target)
{
#if defined(FAKE_ENTRIES_X86_64)
    *at++ = 0x48;
#endif
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(target);
    *at++ = 0xB8;
    std::memcpy(at, &address, sizeof address);
    at += sizeof address;
    *at++ = 0xFF;
    *at++ = 0xE0;
    return at;
}

bool MakeExecutable(unsigned char* code)
{
    return ProtectTestPage(code, 0, PROT_READ | PROT_EXEC) &&
           ProtectTestPage(code, 1, PROT_READ | PROT_EXEC);
}

}  // namespace

std::vector<EntryCall> EntryCallsSnapshot()
{
    std::lock_guard<std::mutex> hold(callsLock);
    return entryCalls;
}

bool PlantScannedEntry(std::uintptr_t address)
{
#if defined(FAKE_ENTRIES_X86_64) || defined(FAKE_ENTRIES_X86)
    unsigned char* code = MapPageAt(address);
    if (code == nullptr)
        return false;
    std::memcpy(code, CommandEntrySignature, sizeof CommandEntrySignature);
    const std::int32_t toTrampoline = 12;  // from the end of the call to offset 19
    std::memcpy(code + 3, &toTrampoline, sizeof toTrampoline);
    unsigned char* at = code + sizeof CommandEntrySignature;
#if defined(FAKE_ENTRIES_X86_64)
    const unsigned char dropPushed[] = {0x48, 0x83, 0xC4, 0x10};  // add rsp, 16
#else
    const unsigned char dropPushed[] = {0x83, 0xC4, 0x08};  // add esp, 8
#endif
    std::memcpy(at, dropPushed, sizeof dropPushed);
    WriteJump(at + sizeof dropPushed, RecordScanned);
    return MakeExecutable(code);
#else
    (void)address;
    return false;
#endif
}

bool PlantFourDeltaOneEntry()
{
#if defined(FAKE_ENTRIES_X86_64) || defined(FAKE_ENTRIES_X86)
    unsigned char* code = MapPageAt(FourDeltaOneCommandEntry);
    if (code == nullptr)
        return false;
    WriteJump(code, RecordFourDeltaOne);
    return MakeExecutable(code);
#else
    return false;
#endif
}

void RemoveFakeEntries()
{
    for (unsigned char* code : planted)
        UnmapTestPages(code, 2);
    planted.clear();
}
