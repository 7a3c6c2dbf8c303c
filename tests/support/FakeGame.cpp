// The fake entries are x86-64 code: the signature's own instructions run (push,
// call), and the call lands on a trampoline that drops what they pushed and jumps to a
// recording function with the caller's arguments still in their registers.
#include "support/FakeGame.h"

#include "host/CommandEntry.h"

#include <cstring>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

std::vector<EntryCall> entryCalls;

namespace {

std::vector<std::pair<void*, std::size_t>> planted;
std::mutex callsLock;

void Record(const char* entry, int first, const char* text)
{
    std::lock_guard<std::mutex> hold(callsLock);
    entryCalls.push_back({entry, first, text});
}

int RecordScanned(int first, const char* text)
{
    Record("scanned", first, text);
    return 0;
}

int RecordFourDeltaOne(int first, const char* text)
{
    Record("fourdeltaone", first, text);
    return 0;
}

std::size_t PageSize()
{
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

unsigned char* MapPageAt(std::uintptr_t address)
{
    const std::uintptr_t page = address & ~(PageSize() - 1);
    void* got = mmap(reinterpret_cast<void*>(page), 2 * PageSize(), PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (got == MAP_FAILED || got != reinterpret_cast<void*>(page))
        return nullptr;
    planted.push_back({got, 2 * PageSize()});
    return reinterpret_cast<unsigned char*>(address);
}

// movabs rax, target; jmp rax
unsigned char* WriteJump(unsigned char* at, int (*target)(int, const char*))
{
    const std::uint64_t address = reinterpret_cast<std::uint64_t>(target);
    *at++ = 0x48;
    *at++ = 0xB8;
    std::memcpy(at, &address, sizeof address);
    at += sizeof address;
    *at++ = 0xFF;
    *at++ = 0xE0;
    return at;
}

bool MakeExecutable(std::uintptr_t address)
{
    void* page = reinterpret_cast<void*>(address & ~(PageSize() - 1));
    return mprotect(page, 2 * PageSize(), PROT_READ | PROT_EXEC) == 0;
}

}  // namespace

std::vector<EntryCall> EntryCallsSnapshot()
{
    std::lock_guard<std::mutex> hold(callsLock);
    return entryCalls;
}

bool PlantScannedEntry(std::uintptr_t address)
{
#if defined(__x86_64__)
    unsigned char* code = MapPageAt(address);
    if (code == nullptr)
        return false;
    std::memcpy(code, CommandEntrySignature, sizeof CommandEntrySignature);
    const std::int32_t toTrampoline = 12;  // from the end of the call to offset 19
    std::memcpy(code + 3, &toTrampoline, sizeof toTrampoline);
    unsigned char* at = code + sizeof CommandEntrySignature;
    const unsigned char dropPushed[] = {0x48, 0x83, 0xC4, 0x10};  // add rsp, 16
    std::memcpy(at, dropPushed, sizeof dropPushed);
    WriteJump(at + sizeof dropPushed, RecordScanned);
    return MakeExecutable(address);
#else
    (void)address;
    return false;
#endif
}

bool PlantFourDeltaOneEntry()
{
#if defined(__x86_64__)
    unsigned char* code = MapPageAt(FourDeltaOneCommandEntry);
    if (code == nullptr)
        return false;
    WriteJump(code, RecordFourDeltaOne);
    return MakeExecutable(FourDeltaOneCommandEntry);
#else
    return false;
#endif
}

void RemoveFakeEntries()
{
    for (const auto& mapping : planted)
        munmap(mapping.first, mapping.second);
    planted.clear();
}
