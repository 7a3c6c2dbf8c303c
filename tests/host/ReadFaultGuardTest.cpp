// The scanner's read-fault guard catches only its own faults, and only while it works:
// a fault of another thread or at another address still ends the process as before,
// and no handler of the guard remains once a scan is over.
#include "host/ReadFaultGuard.h"
#include "host/SignatureScanner.h"

#include "support/ProtectedPages.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <thread>

namespace {

// Which signal handlers are in place, on the native build; Windows has no way to ask
// which vectored exception handlers are.
#if !defined(_WIN32)
struct Handlers {
    void* segv;
    void* bus;
};

void* HandlerOf(int signal)
{
    struct sigaction current;
    sigaction(signal, nullptr, &current);
    return (current.sa_flags & SA_SIGINFO) != 0 ? reinterpret_cast<void*>(current.sa_sigaction)
                                                : reinterpret_cast<void*>(current.sa_handler);
}

Handlers CurrentHandlers()
{
    return {HandlerOf(SIGSEGV), HandlerOf(SIGBUS)};
}
#endif

// A page that may not be read, and a read of it.
struct Target {
    unsigned char* page;
};

void ReadPage(void* context)
{
    const volatile unsigned char* page = static_cast<Target*>(context)->page;
    (void)page[0];
}

void ReadPageOnAnotherThread(void* context)
{
    std::thread reader([context] { ReadPage(context); });
    reader.join();
}

class ReadFaultGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        pages = MapTestPages(2);
        ASSERT_NE(pages, nullptr);
        ASSERT_TRUE(ProtectTestPage(pages, 1, PROT_NONE));
        target.page = pages + TestPageSize();
    }

    void TearDown() override { UnmapTestPages(pages, 2); }

    std::uintptr_t Address(std::size_t offset) const
    {
        return reinterpret_cast<std::uintptr_t>(pages) + offset;
    }

    unsigned char* pages = nullptr;
    Target target = {nullptr};
};

TEST_F(ReadFaultGuardTest, CatchesItsOwnReadAndLeavesNoHandlerBehind)
{
#if !defined(_WIN32)
    const Handlers before = CurrentHandlers();
#endif
    ArmReadFaults();
    std::uintptr_t fault = 0;
    const bool finished = RunCatchingReadFaults(ReadPage, &target, Address(0),
                                                Address(2 * TestPageSize()), &fault);
    DisarmReadFaults();
    EXPECT_FALSE(finished);
    EXPECT_EQ(fault, Address(TestPageSize()));
#if !defined(_WIN32)
    const Handlers after = CurrentHandlers();
    EXPECT_EQ(after.segv, before.segv);
    EXPECT_EQ(after.bus, before.bus);

    // A scan puts back what it found, too.
    const unsigned char pattern[2] = {0x6A, 0x1F};
    ScanForSignature(Address(0), 2 * TestPageSize(), pattern, "xx");
    EXPECT_EQ(CurrentHandlers().segv, before.segv);
    EXPECT_EQ(CurrentHandlers().bus, before.bus);
#endif
}

TEST_F(ReadFaultGuardTest, FaultsThatAreNotTheScansOwnStillEndTheProcess)
{
    struct Case {
        const char* name;
        void (*work)(void*);
        std::size_t low;  // the guarded addresses, as offsets in the mapping
        std::size_t high;
        bool armed;
    };
    const std::size_t page = TestPageSize();
    const Case cases[] = {
        {"an address outside the guarded range", ReadPage, 0, page, true},
        {"another thread's read", ReadPageOnAnotherThread, 0, 2 * page, true},
        {"a read when no scan runs", ReadPage, 0, 2 * page, false},
    };
    for (const Case& c : cases) {
        EXPECT_DEATH(
            {
                if (c.armed)
                    ArmReadFaults();
                std::uintptr_t fault = 0;
                RunCatchingReadFaults(c.work, &target, Address(c.low), Address(c.high), &fault);
            },
            "")
            << c.name;
    }
}

}  // namespace
