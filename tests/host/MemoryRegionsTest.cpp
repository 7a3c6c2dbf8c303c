// The native memory-region query against pages whose protection the test chose.
#include "host/MemoryRegions.h"

#include "support/ProtectedPages.h"

#include <gtest/gtest.h>

namespace {

TEST(QueryMemoryRegion, ReportsProtectionAndExtentOfRealPages)
{
    unsigned char* pages = MapTestPages(3);
    ASSERT_NE(pages, nullptr);
    ASSERT_TRUE(ProtectTestPage(pages, 0, PROT_READ | PROT_EXEC));
    ASSERT_TRUE(ProtectTestPage(pages, 1, PROT_NONE));
    ASSERT_TRUE(ProtectTestPage(pages, 2, PROT_EXEC));
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(pages);
    const std::uintptr_t page = TestPageSize();

    const MemoryRegion code = QueryMemoryRegion(base + 10);
    EXPECT_TRUE(code.readableExecutable);
    EXPECT_LE(code.base, base);
    EXPECT_EQ(code.end, base + page);

    const MemoryRegion none = QueryMemoryRegion(base + page);
    EXPECT_FALSE(none.readableExecutable);
    EXPECT_EQ(none.base, base + page);
    EXPECT_EQ(none.end, base + 2 * page);

    EXPECT_FALSE(QueryMemoryRegion(base + 2 * page).readableExecutable) << "execute-only";
    UnmapTestPages(pages, 3);
}

// The native twin reports a gap from the address asked about; Windows gives whole
// regions, and a free one is never inside an allocation.
#if !defined(_WIN32)
TEST(QueryMemoryRegion, GapBetweenMappingsIsUnusableUpToTheNextMapping)
{
    unsigned char* pages = MapTestPages(3);
    ASSERT_NE(pages, nullptr);
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(pages);
    const std::uintptr_t page = TestPageSize();
    munmap(pages + page, page);  // leave a hole in the middle

    const MemoryRegion gap = QueryMemoryRegion(base + page + 1);
    EXPECT_FALSE(gap.readableExecutable);
    EXPECT_EQ(gap.base, base + page + 1);
    EXPECT_EQ(gap.end, base + 2 * page);
    munmap(pages, page);
    munmap(pages + 2 * page, page);
}
#endif

}  // namespace
