// The scanner's read-fault guard on Windows: a vectored exception handler, present only
// while a scan runs, that sends the faulting read on to a jump back to its work.
#include "host/ReadFaultGuard.h"

#include <csetjmp>

#include <windows.h>

// The jump back is a longjmp out of the faulting read. Only on 32-bit x86 does that
// leave the frames between as they are; on x64 longjmp unwinds them, which a read
// abandoned inside the scan cannot survive. The module is 32-bit, as the game is.
#if !defined(_M_IX86) && !defined(__i386__)
#error "The read-fault guard is for 32-bit x86 only: build the module for Win32"
#endif

namespace {

// What the handler needs to tell the scan's own faults from every other.
struct Guard {
    volatile DWORD thread;
    volatile LONG reading;  // work in hand on that thread
    volatile std::uintptr_t low;
    volatile std::uintptr_t high;
    volatile std::uintptr_t fault;
    std::jmp_buf* volatile recovery;
};

Guard guard;
PVOID handler = nullptr;
volatile unsigned long caught = 0;

// Runs in place of the faulting read, once the system has finished with the exception:
// jumping from inside the handler would leave the system's dispatch half done.
void LeaveFaultingRead()
{
    std::longjmp(*guard.recovery, 1);
}

// A guard page raises its exception once and is then plain memory; its owner counts on
// that one notice, so the page gets its guard back.
void RearmGuardPage(std::uintptr_t address)
{
    MEMORY_BASIC_INFORMATION info;
    DWORD previous;
    if (VirtualQuery(reinterpret_cast<LPCVOID>(address), &info, sizeof info) != 0 &&
        info.State == MEM_COMMIT && (info.Protect & PAGE_GUARD) == 0)
        VirtualProtect(reinterpret_cast<LPVOID>(address), 1, info.Protect | PAGE_GUARD,
                       &previous);
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* pointers)
{
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    const DWORD code = record->ExceptionCode;
    if (code != EXCEPTION_ACCESS_VIOLATION && code != EXCEPTION_GUARD_PAGE &&
        code != EXCEPTION_IN_PAGE_ERROR)
        return EXCEPTION_CONTINUE_SEARCH;
    // Information 0 is 0 for a read, 1 for a write, 8 for running code; 1 the address.
    if (!guard.reading || GetCurrentThreadId() != guard.thread ||
        record->NumberParameters < 2 || record->ExceptionInformation[0] != 0)
        return EXCEPTION_CONTINUE_SEARCH;
    const std::uintptr_t address = record->ExceptionInformation[1];
    if (address < guard.low || address >= guard.high)
        return EXCEPTION_CONTINUE_SEARCH;

    guard.reading = 0;
    guard.fault = address;
    caught = caught + 1;
    if (code == EXCEPTION_GUARD_PAGE)
        RearmGuardPage(address);
    pointers->ContextRecord->Eip = reinterpret_cast<DWORD>(&LeaveFaultingRead);
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

void ArmReadFaults()
{
    if (handler == nullptr)
        handler = AddVectoredExceptionHandler(1, OnException);
}

void DisarmReadFaults()
{
    if (handler != nullptr)
        RemoveVectoredExceptionHandler(handler);
    handler = nullptr;
}

// setjmp in C++ (C4611) is sound here: no object with a destructor lives in the frames
// that the jump back leaves, this one or the work's.
#if defined(_MSC_VER)
#pragma warning(push)
#pragma warning(disable : 4611)
#endif
bool RunCatchingReadFaults(void (*work)(void*), void* context, std::uintptr_t low,
                           std::uintptr_t high, std::uintptr_t* faultAddress)
{
    if (handler == nullptr) {
        work(context);
        return true;
    }
    std::jmp_buf recovery;
    guard.thread = GetCurrentThreadId();
    guard.low = low;
    guard.high = high;
    guard.recovery = &recovery;
    if (setjmp(recovery) != 0) {
        *faultAddress = guard.fault;
        return false;
    }
    guard.reading = 1;
    work(context);
    guard.reading = 0;
    return true;
}
#if defined(_MSC_VER)
#pragma warning(pop)
#endif

unsigned long CaughtReadFaults()
{
    return caught;
}
