// The scan over memory that changes under it: pages that the region query reports as
// readable and executable yet fault when read (file pages past the file's end), and a
// thread that frees and maps again, or protects, pages inside the range while scans run.
#include "host/ReadFaultGuard.h"
#include "host/SignatureScanner.h"

#include "support/ProtectedPages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>
#include <sys/mman.h>
#include <unistd.h>

namespace {

const unsigned char Pattern[19] = {0x6A, 0x1F, 0xE8, 0x00, 0x00, 0x00, 0x00, 0x8B, 0x44, 0x24,
                                   0x0C, 0x8A, 0x08, 0x83, 0xC4, 0x04, 0x80, 0xF9, 0x70};
const char Mask[] = "xxx????xxxxxxxxxxxx";
const std::size_t Length = sizeof Pattern;
const std::size_t Page = 4096;

std::size_t SystemPage()
{
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

// Pages listed as readable and executable, some of which fault when read, as memory
// freed since the query would: each run of vanished pages is the tail of a mapping of a
// file that ends where the run begins (a read past a file's end raises SIGBUS), and that
// mapping holds the usable pages right below the run, so both lie in one region.
struct FilePages {
    unsigned char* base = nullptr;  // the pages the scan sees
    std::vector<unsigned char> content;  // what the usable pages hold
    std::size_t count = 0;

    std::uintptr_t At(std::size_t offset) const
    {
        return reinterpret_cast<std::uintptr_t>(base) + offset;
    }
};

bool MapFilePages(FilePages* pages, std::size_t count)
{
    pages->count = count;
    pages->content.assign(count * Page, 0);
    void* view = mmap(nullptr, count * Page, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (view == MAP_FAILED)
        return false;
    pages->base = static_cast<unsigned char*>(view);
    return true;
}

// Pages first .. first + usable - 1 from the content, then `vanished` pages that fault.
bool MapSegment(const FilePages& pages, std::size_t first, std::size_t usable,
                std::size_t vanished)
{
    const int fd = memfd_create("scanned-pages", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    const std::size_t size = usable * Page;
    bool ok = ftruncate(fd, static_cast<off_t>(size)) == 0 &&
              pwrite(fd, pages.content.data() + first * Page, size, 0) ==
                  static_cast<ssize_t>(size);
    ok = ok && mmap(pages.base + first * Page, (usable + vanished) * Page,
                    PROT_READ | PROT_EXEC, MAP_SHARED | MAP_FIXED, fd, 0) != MAP_FAILED;
    close(fd);  // the mapping keeps the file
    return ok;
}

// Maps every page afresh from the content; those named vanished fault.
bool Layout(const FilePages& pages, const std::vector<bool>& vanished)
{
    std::size_t page = 0;
    while (page < pages.count) {
        const std::size_t first = page;
        while (page < pages.count && !vanished[page])
            ++page;
        const std::size_t usable = page - first;
        while (page < pages.count && vanished[page])
            ++page;
        if (!MapSegment(pages, first, usable, page - first - usable))
            return false;
    }
    return true;
}

void UnmapFilePages(FilePages* pages)
{
    if (pages->base != nullptr)
        munmap(pages->base, pages->count * Page);
}

void Plant(unsigned char* at)
{
    std::memcpy(at, Pattern, Length);
    std::memcpy(at + 3, "\x11\x22\x33\x44", 4);
}

// The scan as plainly as it can be put, with vanished pages as memory that may not be read.
std::uintptr_t PlainWalk(const FilePages& pages, const std::vector<bool>& vanished,
                         std::size_t start, std::size_t count)
{
    for (std::size_t candidate = start; candidate != start + count; ++candidate) {
        bool usable = true;
        for (std::size_t page = candidate / Page; page <= (candidate + Length - 1) / Page; ++page)
            usable = usable && page < pages.count && !vanished[page];
        if (usable && std::memcmp(pages.content.data() + candidate, Pattern, 3) == 0 &&
            std::memcmp(pages.content.data() + candidate + 7, Pattern + 7, Length - 7) == 0)
            return pages.At(candidate);
    }
    return 0;
}

long long Offset(const FilePages& pages, std::uintptr_t address)
{
    return address == 0 ? -1 : static_cast<long long>(address - pages.At(0));
}

class VanishedPagesTest : public ::testing::Test {
protected:
    // 800 KiB: the pages in the upper of the scanner's two streams, half of the first
    // stretch apart, meet the vanished ones before the lower stream is done.
    static const std::size_t Count = 200;

    void SetUp() override
    {
        if (SystemPage() != Page)
            GTEST_SKIP() << "the layouts assume 4 KiB pages";
        ASSERT_TRUE(MapFilePages(&pages, Count));
    }

    void TearDown() override { UnmapFilePages(&pages); }

    FilePages pages;
};

TEST_F(VanishedPagesTest, PagesThatFaultArePassedOverAndTheLowestMatchStillWins)
{
    struct Case {
        const char* name;
        std::vector<std::size_t> plants;  // offsets
        std::size_t vanishedFirst;        // pages vanishedFirst .. vanishedLast - 1
        std::size_t vanishedLast;
        long long expected;               // offset, -1 for none
    };
    const std::size_t K = 1024;
    const Case cases[] = {
        // The upper stream meets the vanished pages while the lower one has yet to reach
        // the lower match: that match must still be found, not the one above.
        {"a match low in the lower stream, vanished pages in the upper", {150 * K, 700 * K},
         75, 100, 150 * K},
        {"a match right below the vanished pages", {300 * K - Length, 700 * K}, 75, 100,
         300 * K - Length},
        {"a match that runs into the vanished pages is passed over",
         {300 * K - Length + 1, 700 * K}, 75, 100, 700 * K},
        {"a match in the vanished pages is passed over", {350 * K, 700 * K}, 75, 100, 700 * K},
        {"a match right above the vanished pages", {400 * K, 700 * K}, 75, 100, 400 * K},
        {"the first page vanished", {100, 700 * K}, 0, 1, 700 * K},
        {"only a match above a long vanished stretch", {790 * K}, 10, 190, 790 * K},
        {"nothing left to find", {100 * K}, 20, 30, -1},
    };
    for (const Case& c : cases) {
        std::memset(pages.content.data(), 0xCC, Count * Page);
        for (std::size_t at : c.plants)
            Plant(pages.content.data() + at);
        std::vector<bool> vanished(Count, false);
        for (std::size_t page = c.vanishedFirst; page < c.vanishedLast; ++page)
            vanished[page] = true;
        ASSERT_TRUE(Layout(pages, vanished)) << c.name;

        for (ScanPath path : RunnableScanPaths()) {
            const unsigned long faultsBefore = CaughtReadFaults();
            const std::uintptr_t found = ScanForSignatureOnPath(
                path, pages.At(0), Count * Page - Length + 1, Pattern, Mask);
            EXPECT_EQ(Offset(pages, found), c.expected) << c.name << ", " << ScanPathName(path);
            // One by one, a scan meets the vanished pages only if it gets that far.
            const bool reaches = path != ScanPath::OneByOne || c.expected < 0 ||
                                 c.expected + static_cast<long long>(Length) >
                                     static_cast<long long>(c.vanishedFirst * Page);
            if (reaches) {
                EXPECT_GT(CaughtReadFaults(), faultsBefore)
                    << c.name << ", " << ScanPathName(path) << ": no read faulted";
            }
        }
        EXPECT_EQ(Offset(pages, PlainWalk(pages, vanished, 0, Count * Page - Length + 1)),
                  c.expected)
            << c.name << " (the plain walk)";
    }
}

TEST_F(VanishedPagesTest, RandomVanishedPagesPlantsAndRangesAgreeWithThePlainWalk)
{
    std::mt19937 random(17);
    int matched = 0;
    const int cases = 150;
    for (int n = 0; n < cases; ++n) {
        std::memset(pages.content.data(), 0xCC, Count * Page);
        for (unsigned plants = 1 + random() % 4; plants != 0; --plants)
            Plant(pages.content.data() + random() % (Count * Page - Length));
        std::vector<bool> vanished(Count, false);
        for (unsigned runs = random() % 5; runs != 0; --runs) {
            const std::size_t first = random() % Count;
            for (std::size_t page = first; page < Count && page < first + 1 + random() % 40;
                 ++page)
                vanished[page] = true;
        }
        ASSERT_TRUE(Layout(pages, vanished));
        const std::size_t start = random() % (Count * Page / 2);
        const std::size_t count = random() % (Count * Page - Length - start);
        const std::uintptr_t expected = PlainWalk(pages, vanished, start, count);
        for (ScanPath path : RunnableScanPaths())
            EXPECT_EQ(Offset(pages, ScanForSignatureOnPath(path, pages.At(start), count,
                                                           Pattern, Mask)),
                      Offset(pages, expected))
                << "case " << n << ", " << ScanPathName(path) << ", range from offset "
                << start << ", " << count << " candidates";
        matched += expected != 0;
    }
    EXPECT_GT(matched, cases / 3) << "the cases should often match";
}

// Another thread frees pages inside the scanned range and maps them again, or takes
// their access away and gives it back, for as long as the scans run.
enum class Churn { FreeAndMapAgain, Protect };

struct ChurnCase {
    const char* name;
    Churn churn;
    bool matchBelow;  // a match below the churning pages, besides the one above them
};

void PrintTo(const ChurnCase& c, std::ostream* out)
{
    *out << c.name;
}

class ChurningPagesTest : public ::testing::TestWithParam<ChurnCase> {};

TEST_P(ChurningPagesTest, ScansNeverFaultAndFindTheMatchThatStaysPut)
{
    const ChurnCase& c = GetParam();
    if (SystemPage() != Page)
        GTEST_SKIP() << "the layout assumes 4 KiB pages";
    // 1 MiB: stable pages, pages that churn from 520 to 704 KiB (met by the upper of the
    // scanner's two streams, half the stretch apart, before the lower one reaches the
    // match below at 200 KiB), stable pages with the match that stays put at 900 KiB.
    const std::size_t size = 1024 * 1024;
    const std::size_t churnOffset = 520 * 1024;
    const std::size_t churnSize = 184 * 1024;
    void* got = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(got, MAP_FAILED);
    unsigned char* base = static_cast<unsigned char*>(got);
    std::memset(base, 0xCC, size);
    unsigned char* above = base + 900 * 1024;
    unsigned char* below = base + 200 * 1024;
    Plant(above);
    if (c.matchBelow)
        Plant(below);
    ASSERT_EQ(mprotect(base, size, PROT_READ | PROT_EXEC), 0);
    const std::uintptr_t expected = reinterpret_cast<std::uintptr_t>(c.matchBelow ? below : above);

    std::atomic<bool> running(true);
    std::atomic<unsigned long> cycles(0);
    std::atomic<bool> churnFailed(false);
    std::thread churner([&] {
        unsigned char* pages = base + churnOffset;
        // Each state is held for a while, long enough for a scan to pass through it.
        auto hold = [] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(20);
            while (std::chrono::steady_clock::now() < until) {
            }
        };
        while (running.load()) {
            bool ok;
            if (c.churn == Churn::FreeAndMapAgain) {
                // Replaced in place, so no other mapping can take the address meanwhile.
                ok = mmap(pages, churnSize, PROT_NONE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1,
                          0) != MAP_FAILED;
                hold();
                ok = ok && mmap(pages, churnSize, PROT_READ | PROT_EXEC,
                                MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED;
            } else {
                ok = mprotect(pages, churnSize, PROT_NONE) == 0;
                hold();
                ok = ok && mprotect(pages, churnSize, PROT_READ | PROT_EXEC) == 0;
            }
            hold();
            if (!ok)
                churnFailed = true;
            ++cycles;
        }
    });

    // On each path until enough scans have met a fault; the cap keeps a quiet machine
    // from looping on. With a match below, only the paths of two streams meet the pages.
    std::vector<ScanPath> paths = RunnableScanPaths();
    if (c.matchBelow)
        paths.erase(paths.begin());  // one by one
    std::vector<int> scans(paths.size(), 0), wrong(paths.size(), 0);
    std::vector<unsigned long> faults(paths.size(), 0);
    for (std::size_t p = 0; p < paths.size(); ++p) {
        const unsigned long faultsBefore = CaughtReadFaults();
        for (; scans[p] < 5000 && CaughtReadFaults() - faultsBefore < 50; ++scans[p]) {
            const std::uintptr_t found = ScanForSignatureOnPath(
                paths[p], reinterpret_cast<std::uintptr_t>(base), size - Length, Pattern, Mask);
            wrong[p] += found != expected;
        }
        faults[p] = CaughtReadFaults() - faultsBefore;
    }
    running = false;
    churner.join();
    EXPECT_FALSE(churnFailed.load());
    for (std::size_t p = 0; p < paths.size(); ++p) {
        std::printf("%s, %s: %d scans, %lu of their reads faulted, %lu churn cycles\n", c.name,
                    ScanPathName(paths[p]), scans[p], faults[p], cycles.load());
        EXPECT_EQ(wrong[p], 0) << ScanPathName(paths[p])
                               << ": scans that did not find the lowest match";
        EXPECT_GT(faults[p], 0u) << ScanPathName(paths[p]) << ": no scan met a churning page";
    }
    munmap(base, size);
}

INSTANTIATE_TEST_SUITE_P(
    ChurningMemory, ChurningPagesTest,
    // Pages mapped afresh stay a region of their own, so only protected pages share one
    // with the match below, where the upper stream meets them before the lower one is done.
    ::testing::Values(ChurnCase{"freed and mapped again, match above", Churn::FreeAndMapAgain, false},
                      ChurnCase{"protected and opened again, match above", Churn::Protect, false},
                      ChurnCase{"protected and opened again, matches below and above",
                                Churn::Protect, true}),
    [](const ::testing::TestParamInfo<ChurnCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

}  // namespace
