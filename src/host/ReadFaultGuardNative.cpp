// The scanner's read-fault guard for the native build: a SIGSEGV and SIGBUS handler,
// present only while a scan runs, that jumps from the faulting read back to its work.
#include "host/ReadFaultGuard.h"

#include <csetjmp>
#include <pthread.h>
#include <signal.h>

namespace {

// What the handler needs to tell the scan's own faults from every other.
struct Guard {
    pthread_t thread;
    volatile sig_atomic_t reading;  // work in hand on that thread
    volatile std::uintptr_t low;
    volatile std::uintptr_t high;
    volatile std::uintptr_t fault;
    sigjmp_buf* volatile recovery;
};

Guard guard;
bool armed = false;
struct sigaction previousSegv;
struct sigaction previousBus;
volatile unsigned long caught = 0;

// A fault that is not the scan's goes where it would have gone without the guard.
void PassOn(int signal, siginfo_t* info, void* context)
{
    const struct sigaction& previous = signal == SIGBUS ? previousBus : previousSegv;
    if ((previous.sa_flags & SA_SIGINFO) != 0) {
        previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
    } else {
        // The default action: the read runs again on return and ends the process.
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(signal, &fallback, nullptr);
    }
}

void OnFault(int signal, siginfo_t* info, void* context)
{
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    // si_code > 0: raised by the memory access itself, not sent by a process.
    if (guard.reading && info->si_code > 0 && pthread_equal(pthread_self(), guard.thread) &&
        address >= guard.low && address < guard.high) {
        guard.reading = 0;
        guard.fault = address;
        caught = caught + 1;
        siglongjmp(*guard.recovery, 1);
    }
    PassOn(signal, info, context);
}

}  // namespace

void ArmReadFaults()
{
    if (armed)
        return;
    // SA_NODEFER with an empty mask: the handler leaves the signal mask as it found it,
    // so the jump out of it need not restore one (no system call per piece of work).
    struct sigaction action = {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGSEGV, &action, &previousSegv) != 0)
        return;
    if (sigaction(SIGBUS, &action, &previousBus) != 0) {
        sigaction(SIGSEGV, &previousSegv, nullptr);
        return;
    }
    armed = true;
}

void DisarmReadFaults()
{
    if (!armed)
        return;
    armed = false;
    sigaction(SIGBUS, &previousBus, nullptr);
    sigaction(SIGSEGV, &previousSegv, nullptr);
}

bool RunCatchingReadFaults(void (*work)(void*), void* context, std::uintptr_t low,
                           std::uintptr_t high, std::uintptr_t* faultAddress)
{
    if (!armed) {
        work(context);
        return true;
    }
    sigjmp_buf recovery;
    guard.thread = pthread_self();
    guard.low = low;
    guard.high = high;
    guard.recovery = &recovery;
    if (sigsetjmp(recovery, 0) != 0) {
        *faultAddress = guard.fault;
        return false;
    }
    guard.reading = 1;
    work(context);
    guard.reading = 0;
    return true;
}

unsigned long CaughtReadFaults()
{
    return caught;
}
