// The scanner's match rules and range semantics on real pages, including pages that
// may not be read or executed, on every scan path; and its check of the CPU's paths.
#include "host/SignatureScanner.h"

#include "support/ProtectedPages.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

const unsigned char Pattern[19] = {0x6A, 0x1F, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x8B, 0x44, 0x24,
                                   0x0C, 0x8A, 0x08, 0x83, 0xC4, 0x04, 0x80, 0xF9, 0x70};
const char Mask[] = "xxx????xxxxxxxxxxxx";
const std::size_t Length = sizeof Pattern;

std::uintptr_t Address(const unsigned char* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

void Plant(unsigned char* at)
{
    std::memcpy(at, Pattern, Length);
    // Fill the wildcards with bytes that differ from the stored zeros.
    at[3] = 0x11;
    at[4] = 0x22;
    at[5] = 0x33;
    at[6] = 0x44;
}

TEST(MatchSignatureAt, FollowsTheMaskPositionByPosition)
{
    struct Case {
        const char* name;
        std::size_t offset;  // byte to change, or Length for none
        unsigned char value;
        bool matches;
    };
    const Case cases[] = {
        {"unchanged", Length, 0, true},
        {"first wildcard", 3, 0xFF, true},
        {"last wildcard", 6, 0xFF, true},
        {"first fixed byte", 0, 0x6B, false},
        {"fixed byte after the wildcards", 7, 0x8C, false},
        {"last fixed byte", 18, 0x71, false},
    };
    for (const Case& c : cases) {
        unsigned char bytes[Length];
        Plant(bytes);
        if (c.offset < Length)
            bytes[c.offset] = c.value;
        EXPECT_EQ(MatchSignatureAt(Address(bytes), Pattern, Mask), c.matches) << c.name;
    }
}

TEST(MatchSignatureAt, EmptyMaskMatchesAnything)
{
    const unsigned char bytes[1] = {0};
    EXPECT_TRUE(MatchSignatureAt(Address(bytes), Pattern, ""));
}

TEST(MatchSignatureAt, AnyCharacterOtherThanXIsAWildcard)
{
    unsigned char bytes[3] = {0x6A, 0x00, 0xE8};
    const unsigned char pattern[3] = {0x6A, 0x1F, 0xE8};
    EXPECT_TRUE(MatchSignatureAt(Address(bytes), pattern, "x.x"));
    EXPECT_FALSE(MatchSignatureAt(Address(bytes), pattern, "xxx"));
}

// Four pages, readable and executable unless a test says otherwise, filled with a
// byte that never starts a match.
class ScanForSignatureTest : public ::testing::Test {
protected:
    static const std::size_t PageCount = 4;

    void SetUp() override
    {
        pages = MapTestPages(PageCount);
        ASSERT_NE(pages, nullptr);
        std::memset(pages, 0xCC, PageCount * TestPageSize());
    }

    void TearDown() override { UnmapTestPages(pages, PageCount); }

    void Seal(int protection = PROT_READ | PROT_EXEC)
    {
        for (std::size_t i = 0; i < PageCount; ++i)
            ASSERT_TRUE(ProtectTestPage(pages, i, protection));
    }

    unsigned char* Page(std::size_t index) { return pages + index * TestPageSize(); }

    // The scan's answer, which every path must give too.
    std::uintptr_t Scan(std::uintptr_t start, std::uintptr_t count)
    {
        const std::uintptr_t found = ScanForSignature(start, count, Pattern, Mask);
        for (ScanPath path : RunnableScanPaths())
            EXPECT_EQ(ScanForSignatureOnPath(path, start, count, Pattern, Mask), found)
                << ScanPathName(path);
        return found;
    }

    std::uintptr_t ScanAll() { return Scan(Address(pages), PageCount * TestPageSize()); }

    unsigned char* pages = nullptr;
};

TEST_F(ScanForSignatureTest, FindsAMatchWhateverItsWildcardsHold)
{
    unsigned char* at = Page(1) + 100;
    Plant(at);
    Seal();
    EXPECT_EQ(ScanAll(), Address(at));
}

TEST_F(ScanForSignatureTest, NoMatchGivesZero)
{
    Plant(Page(1) + 100);
    Page(1)[100 + 18] = 0x71;  // the last fixed byte is off
    Seal();
    EXPECT_EQ(ScanAll(), 0u);
}

TEST_F(ScanForSignatureTest, LowestOfTwoMatchesWins)
{
    Plant(Page(2) + 10);
    Plant(Page(1) + 4000 % TestPageSize());
    Seal();
    EXPECT_EQ(ScanAll(), Address(Page(1) + 4000 % TestPageSize()));
}

TEST_F(ScanForSignatureTest, MatchAtTheLastCandidateMayRunPastTheRange)
{
    unsigned char* at = Page(1) + 500;
    Plant(at);
    Seal();
    // The range's last candidate is the match itself; its other 18 bytes lie beyond.
    EXPECT_EQ(Scan(Address(Page(1)), 501), Address(at));
    EXPECT_EQ(Scan(Address(Page(1)), 500), 0u);
    EXPECT_EQ(Scan(Address(at), 1), Address(at));
}

TEST_F(ScanForSignatureTest, ZeroCandidatesFindNothing)
{
    Plant(Page(1));
    Seal();
    EXPECT_EQ(Scan(Address(Page(1)), 0), 0u);
}

TEST_F(ScanForSignatureTest, MatchWhoseLastBytesAreUnreadableIsPassedOverWithoutAFault)
{
    unsigned char* at = Page(2) - 10;  // nine bytes in page 2
    Plant(at);
    Seal();
    ASSERT_TRUE(ProtectTestPage(pages, 2, PROT_NONE));
    EXPECT_EQ(ScanAll(), 0u);
}

TEST_F(ScanForSignatureTest, MatchAcrossTwoAdjacentExecutableRegionsIsFound)
{
    unsigned char* at = Page(2) - 10;
    Plant(at);
    Seal();
    // Different protections keep the two pages separate regions; both may be executed.
    ASSERT_TRUE(ProtectTestPage(pages, 2, PROT_READ | PROT_WRITE | PROT_EXEC));
    EXPECT_EQ(ScanAll(), Address(at));
}

TEST_F(ScanForSignatureTest, UnreadableAndNonExecutablePagesArePassedOverAndAMatchAboveIsFound)
{
    Plant(Page(0) + 64);  // read-only data, like a copy of the signature in .rodata
    Plant(Page(1) + 64);  // no access at all
    Plant(Page(2) + 64);  // readable and writable, not executable
    unsigned char* real = Page(3) + 64;
    Plant(real);
    ASSERT_TRUE(ProtectTestPage(pages, 0, PROT_READ));
    ASSERT_TRUE(ProtectTestPage(pages, 1, PROT_NONE));
    ASSERT_TRUE(ProtectTestPage(pages, 3, PROT_READ | PROT_EXEC));
    EXPECT_EQ(ScanAll(), Address(real));
}

TEST_F(ScanForSignatureTest, EmptyMaskMatchesAtTheFirstCandidate)
{
    Seal();
    EXPECT_EQ(ScanForSignature(Address(Page(1)), 10, Pattern, ""), Address(Page(1)));
}

// The scan's own CPU check against the compiler run-time's, which asks cpuid and the
// OS's saved-state bits in its own way.
TEST(ScanPathRuns, AgreesWithTheCompilerRunTimesCpuCheck)
{
    EXPECT_TRUE(ScanPathRuns(ScanPath::OneByOne));
#if defined(__i386__) || defined(__x86_64__)
    const bool avx2 = __builtin_cpu_supports("avx2") != 0;
    EXPECT_EQ(ScanPathRuns(ScanPath::Sse2), __builtin_cpu_supports("sse2") != 0);
    EXPECT_EQ(ScanPathRuns(ScanPath::Avx2), avx2);
    EXPECT_EQ(WidestScanPath(), avx2 ? ScanPath::Avx2 : ScanPath::Sse2);
#endif
}

}  // namespace
