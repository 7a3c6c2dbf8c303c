// libFuzzer target: ScanForSignature, on each path the machine runs in turn, against a
// plain walk on fuzzer-chosen memory, masks, patterns, ranges and page protections. The pages are real, so a read of
// memory that may not be read faults, and one that may not be executed gives a match
// the plain walk does not. The scan's fault guard would pass over such a fault, so its
// count of caught faults must not move unless the input has vanished pages: pages
// listed as usable whose reads fault, which must be passed over as the plain walk
// passes over memory that may not be read.
//
// Input: mask length, then per mask position a mask byte and a pattern byte, then
// three bytes of page protections, four of range, a count of plants (the pattern's
// fixed bytes written at a place) and two bytes of place for each, and the rest tiled
// over the pages.
#include "host/ReadFaultGuard.h"
#include "host/SignatureScanner.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sys/mman.h>
#include <unistd.h>

namespace {

const std::size_t InteriorPages = 8;
const std::size_t MaxMaskLength = 80;
const int RX = PROT_READ | PROT_EXEC;

// A page listed as readable and executable whose reads fault, as memory freed since
// the scan asked about it would: a file page past the file's end.
const int Vanished = -1;

// One of eight protections per page; usable ones are the most frequent.
const int Protections[8] = {RX, RX, Vanished, PROT_READ | PROT_WRITE | PROT_EXEC,
                            PROT_READ, PROT_READ | PROT_WRITE, PROT_NONE, PROT_EXEC};

// An empty file: each page mapped from it faults when read.
int EmptyFile()
{
    static const int fd = memfd_create("vanished", MFD_CLOEXEC);
    if (fd < 0) {
        std::perror("memfd_create");
        std::abort();
    }
    return fd;
}

struct Pages {
    unsigned char* base;  // a page that is never usable, the interior, another such page
    std::size_t page;
    int protections[InteriorPages + 2];
};

Pages& TestPages()
{
    static Pages pages = [] {
        Pages made = {};
        made.page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* got = mmap(nullptr, (InteriorPages + 2) * made.page, PROT_NONE,
                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (got == MAP_FAILED) {
            std::perror("mmap");
            std::abort();
        }
        made.base = static_cast<unsigned char*>(got);
        return made;
    }();
    return pages;
}

std::uintptr_t PlainWalk(const Pages& pages, std::uintptr_t start, std::uintptr_t count,
                         const unsigned char* pattern, const char* mask)
{
    const std::size_t length = std::strlen(mask);
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(pages.base);
    for (std::uintptr_t i = 0; i < count; ++i) {
        const std::uintptr_t candidate = start + i;
        if (length == 0)
            return candidate;
        bool usable = true;
        for (std::uintptr_t index = (candidate - base) / pages.page;
             index <= (candidate + length - 1 - base) / pages.page; ++index)
            usable = usable && pages.protections[index] != Vanished &&
                     (pages.protections[index] & RX) == RX;
        if (usable && MatchSignatureAt(candidate, pattern, mask))
            return candidate;
    }
    return 0;
}

// Reads input bytes, giving zeros once they run out.
struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;
};

unsigned Next(Reader* reader)
{
    return reader->at < reader->size ? reader->data[reader->at++] : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Pages& pages = TestPages();
    const std::size_t total = (InteriorPages + 2) * pages.page;
    Reader reader = {data, size, 0};

    char mask[MaxMaskLength + 1];
    unsigned char pattern[MaxMaskLength + 1] = {};
    const std::size_t length = Next(&reader) % (MaxMaskLength + 1);
    for (std::size_t i = 0; i < length; ++i) {
        const unsigned kind = Next(&reader) % 4;
        mask[i] = kind == 0 ? '?' : kind == 1 ? 'X' : 'x';
        pattern[i] = static_cast<unsigned char>(Next(&reader));
    }
    mask[length] = '\0';

    unsigned layout = Next(&reader);
    layout |= Next(&reader) << 8;
    layout |= Next(&reader) << 16;
    const unsigned startBits = Next(&reader) | Next(&reader) << 8;
    const unsigned countBits = Next(&reader) | Next(&reader) << 8;
    unsigned plants[3];
    const unsigned plantCount = Next(&reader) % 4;
    for (unsigned i = 0; i < plantCount; ++i)
        plants[i] = Next(&reader) | Next(&reader) << 8;

    // Fill the interior with the rest, repeated; an empty rest leaves zeros.
    unsigned char* interior = pages.base + pages.page;
    const std::size_t interiorSize = InteriorPages * pages.page;
    // Mapped afresh, which also takes away the vanished pages of the last input.
    if (mmap(interior, interiorSize, PROT_READ | PROT_WRITE,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) == MAP_FAILED)
        std::abort();
    const std::uint8_t* rest = data + reader.at;
    const std::size_t restSize = reader.at < size ? size - reader.at : 0;
    for (std::size_t i = 0; i < interiorSize; ++i)
        interior[i] = restSize == 0 ? 0 : rest[i % restSize];
    for (unsigned n = 0; n < plantCount; ++n) {
        const std::size_t at = plants[n] % interiorSize;
        for (std::size_t i = 0; i < length && at + i < interiorSize; ++i) {
            if (mask[i] == 'x')
                interior[at + i] = pattern[i];
        }
    }

    // Wildcard bytes are never read, so only a mask whose ends are fixed reads every page
    // a candidate spans; for any other, a page that vanished is one that may not be read.
    const bool fixedEnds = length != 0 && mask[0] == 'x' && mask[length - 1] == 'x';
    bool anyVanished = false;
    pages.protections[0] = PROT_NONE;
    pages.protections[InteriorPages + 1] = PROT_NONE;
    for (std::size_t i = 0; i < InteriorPages; ++i) {
        pages.protections[i + 1] = Protections[(layout >> (3 * i)) & 7];
        if (pages.protections[i + 1] == Vanished && !fixedEnds)
            pages.protections[i + 1] = PROT_NONE;
        unsigned char* at = interior + i * pages.page;
        if (pages.protections[i + 1] == Vanished) {
            anyVanished = true;
            if (mmap(at, pages.page, RX, MAP_SHARED | MAP_FIXED, EmptyFile(), 0) == MAP_FAILED)
                std::abort();
        } else if (mprotect(at, pages.page, pages.protections[i + 1]) != 0) {
            std::abort();
        }
    }

    // A range whose candidates' bytes all lie in the mapping; the top sixteenth of the
    // count values takes all of it.
    const std::size_t startOffset = startBits % (total - length);
    const std::size_t room = total - length - startOffset + 1;
    const std::size_t count = countBits >= 0xF000 ? room - 1 : countBits % room;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(pages.base) + startOffset;

    const std::uintptr_t expected = PlainWalk(pages, start, count, pattern, mask);
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(pages.base);
    for (ScanPath path : {ScanPath::OneByOne, ScanPath::Sse2, ScanPath::Avx2}) {
        if (!ScanPathRuns(path))
            continue;
        const char* name = path == ScanPath::Avx2   ? "AVX2"
                           : path == ScanPath::Sse2 ? "SSE2"
                                                    : "one by one";
        const unsigned long faultsBefore = CaughtReadFaults();
        const std::uintptr_t got = ScanForSignatureOnPath(path, start, count, pattern, mask);
        // Only vanished pages may fault: any other fault the scan caught was a read of
        // memory it had been told it may not read.
        if (!anyVanished && CaughtReadFaults() != faultsBefore) {
            std::fprintf(stderr, "%s: a read of memory that may not be read: mask \"%s\", "
                         "range from offset %zu, %zu candidates\n", name, mask, startOffset,
                         count);
            std::abort();
        }
        if (got != expected) {
            std::fprintf(stderr,
                         "%s: mismatch: mask \"%s\", range from offset %zu, %zu candidates: "
                         "scan %lld, plain walk %lld (offsets, -1 for none)\n",
                         name, mask, startOffset, count, got ? (long long)(got - base) : -1LL,
                         expected ? (long long)(expected - base) : -1LL);
            std::abort();
        }
    }
    return 0;
}
