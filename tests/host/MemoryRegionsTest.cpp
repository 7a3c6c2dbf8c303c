// The native memory-region query against pages whose protection the test chose; natively
// each of its two means (the kernel's query of one region and the maps file) on its own
// too, and the two against each other over the whole address space.
#include "host/MemoryRegions.h"

#include "support/ProtectedPages.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

using RegionQuery = MemoryRegion (*)(std::uintptr_t address);

// Pages of three protections: each answered with its own protection and extent.
void ExpectProtectionAndExtentOfRealPages(RegionQuery query)
{
    unsigned char* pages = MapTestPages(3);
    ASSERT_NE(pages, nullptr);
    ASSERT_TRUE(ProtectTestPage(pages, 0, PROT_READ | PROT_EXEC));
    ASSERT_TRUE(ProtectTestPage(pages, 1, PROT_NONE));
    ASSERT_TRUE(ProtectTestPage(pages, 2, PROT_EXEC));
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(pages);
    const std::uintptr_t page = TestPageSize();

    const MemoryRegion code = query(base + 10);
    EXPECT_TRUE(code.readableExecutable);
    EXPECT_LE(code.base, base);
    EXPECT_EQ(code.end, base + page);

    const MemoryRegion none = query(base + page);
    EXPECT_FALSE(none.readableExecutable);
    EXPECT_EQ(none.base, base + page);
    EXPECT_EQ(none.end, base + 2 * page);

    EXPECT_FALSE(query(base + 2 * page).readableExecutable) << "execute-only";
    UnmapTestPages(pages, 3);
}

TEST(QueryMemoryRegion, ReportsProtectionAndExtentOfRealPages)
{
    ExpectProtectionAndExtentOfRealPages(QueryMemoryRegion);
}

// The native twin reports a gap from the address asked about; Windows gives whole
// regions, and a free one is never inside an allocation.
#if !defined(_WIN32)
void ExpectGapUnusableUpToTheNextMapping(RegionQuery query)
{
    unsigned char* pages = MapTestPages(3);
    ASSERT_NE(pages, nullptr);
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(pages);
    const std::uintptr_t page = TestPageSize();
    munmap(pages + page, page);  // leave a hole in the middle

    const MemoryRegion gap = query(base + page + 1);
    EXPECT_FALSE(gap.readableExecutable);
    EXPECT_EQ(gap.base, base + page + 1);
    EXPECT_EQ(gap.end, base + 2 * page);
    munmap(pages, page);
    munmap(pages + 2 * page, page);
}

TEST(QueryMemoryRegion, GapBetweenMappingsIsUnusableUpToTheNextMapping)
{
    ExpectGapUnusableUpToTheNextMapping(QueryMemoryRegion);
}

// The kernel's query, or the test skipped where the kernel has none.
bool kernelHasQuery = false;
MemoryRegion QueryOfKernel(std::uintptr_t address)
{
    MemoryRegion answer = {address, 0, false};
    kernelHasQuery = QueryMemoryRegionOfKernel(address, &answer);
    return answer;
}

bool KernelHasQuery()
{
    MemoryRegion answer;
    return QueryMemoryRegionOfKernel(0, &answer);
}

// The maps file is what a kernel before Linux 6.11 leaves the scan; it must hold on its
// own wherever the kernel's query is there to be taken first.
TEST(QueryMemoryRegionFromMapsFile, ReportsPagesAndGapsAsTheQueryDoes)
{
    ExpectProtectionAndExtentOfRealPages(QueryMemoryRegionFromMapsFile);
    ExpectGapUnusableUpToTheNextMapping(QueryMemoryRegionFromMapsFile);
}

TEST(QueryMemoryRegionOfKernel, ReportsPagesAndGapsAsTheQueryDoes)
{
    if (!KernelHasQuery())
        GTEST_SKIP() << "this kernel has no query of one region (before Linux 6.11)";
    ExpectProtectionAndExtentOfRealPages(QueryOfKernel);
    ExpectGapUnusableUpToTheNextMapping(QueryOfKernel);
    EXPECT_TRUE(kernelHasQuery);
}

// The kernel's query keeps /proc/self/maps open, and that file answers for the process
// that opened it: a forked child must be told about its own mappings, not its parent's.
TEST(QueryMemoryRegionOfKernel, AnswersForAForkedChildItsOwnMappings)
{
    if (!KernelHasQuery())
        GTEST_SKIP() << "this kernel has no query of one region (before Linux 6.11)";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Mapped in the child only: the parent has nothing there.
        void* page = mmap(nullptr, TestPageSize(), PROT_READ | PROT_EXEC,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            _exit(2);
        const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(page);
        MemoryRegion answer = {0, 0, false};
        const bool asked = QueryMemoryRegionOfKernel(base, &answer);
        _exit(asked && answer.readableExecutable && answer.base <= base &&
                      answer.end >= base + TestPageSize()
                  ? 0
                  : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the child was answered about its parent's memory";
}

bool SameRegion(const MemoryRegion& a, const MemoryRegion& b)
{
    return a.base == b.base && a.end == b.end && a.readableExecutable == b.readableExecutable;
}

// Region by region from address 0, as a scan of everything walks: both means give the
// same base, end and use for each, up to the last mapping the kernel's query knows. Above
// it the maps file may still list what is no mapping of the process's own (x86-64's
// vsyscall page, never readable), so there both need only say the memory is unusable.
TEST(QueryMemoryRegionOfKernel, AgreesWithTheMapsFileRegionByRegion)
{
    if (!KernelHasQuery())
        GTEST_SKIP() << "this kernel has no query of one region (before Linux 6.11)";
    std::uintptr_t address = 0;
    unsigned regions = 0, usable = 0;
    for (; regions < 1000000; ++regions) {
        MemoryRegion kernel = QueryOfKernel(address);
        MemoryRegion file = QueryMemoryRegionFromMapsFile(address);
        if (!SameRegion(kernel, file)) {
            // The process's own mappings may have changed between the two (the test's
            // allocator): asked again, a real disagreement stays.
            kernel = QueryOfKernel(address);
            file = QueryMemoryRegionFromMapsFile(address);
        }
        ASSERT_TRUE(kernelHasQuery);
        if (kernel.end == 0) {
            EXPECT_FALSE(file.readableExecutable) << std::hex << "at 0x" << address;
            EXPECT_EQ(file.base, kernel.base) << std::hex << "at 0x" << address;
            break;
        }
        ASSERT_TRUE(SameRegion(kernel, file))
            << std::hex << "at 0x" << address << ": the kernel says 0x" << kernel.base << "-0x"
            << kernel.end << (kernel.readableExecutable ? " usable" : " unusable")
            << ", the maps file 0x" << file.base << "-0x" << file.end
            << (file.readableExecutable ? " usable" : " unusable");
        usable += kernel.readableExecutable ? 1 : 0;
        ASSERT_GT(kernel.end, address);
        address = kernel.end;
    }
    // The test's own code is there to be found, among other mappings.
    EXPECT_GT(usable, 0u);
    EXPECT_GT(regions, 10u);
}
#endif

}  // namespace
