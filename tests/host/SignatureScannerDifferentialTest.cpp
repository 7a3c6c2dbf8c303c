// ScanForSignature on each of its paths against a plain walk written here, over
// generated cases: masks of every shape, fills with and without chance matches, pages
// on either side of a match that may or may not be read and executed, and matches
// planted around the edges of 16-, 32-, 64- and 128-byte blocks, pages, regions, the
// range and the scanner's stream chunks.
#include "host/ReadFaultGuard.h"
#include "host/SignatureScanner.h"

#include "support/ProtectedPages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

const int RX = PROT_READ | PROT_EXEC;
const int RWX = PROT_READ | PROT_WRITE | PROT_EXEC;
const int R = PROT_READ;
const int RW = PROT_READ | PROT_WRITE;
const int X = PROT_EXEC;
const int NONE = PROT_NONE;

// Pages whose protections the test knows. The first and the last are never usable, so
// no scan of a range inside the mapping has to look past it.
struct Mapping {
    unsigned char* base = nullptr;
    std::vector<int> protections;

    std::size_t Size() const { return protections.size() * TestPageSize(); }
    std::uintptr_t At(std::size_t offset) const
    {
        return reinterpret_cast<std::uintptr_t>(base) + offset;
    }
};

bool Map(Mapping* mapping, std::size_t pageCount)
{
    mapping->base = MapTestPages(pageCount);
    mapping->protections.assign(pageCount, RW);
    return mapping->base != nullptr;
}

void Unmap(Mapping* mapping)
{
    if (mapping->base != nullptr)
        UnmapTestPages(mapping->base, mapping->protections.size());
    mapping->base = nullptr;
}

// Makes every page writable for filling; Seal then applies the chosen protections.
void Unseal(const Mapping& mapping)
{
    for (std::size_t i = 0; i < mapping.protections.size(); ++i)
        ASSERT_TRUE(ProtectTestPage(mapping.base, i, RW));
}

void Seal(Mapping* mapping, const std::vector<int>& interior)
{
    std::vector<int>& protections = mapping->protections;
    for (std::size_t page = 0; page < protections.size(); ++page) {
        const bool edge = page == 0 || page + 1 == protections.size();
        protections[page] = edge ? NONE : interior[(page - 1) % interior.size()];
        ASSERT_TRUE(ProtectTestPage(mapping->base, page, protections[page]));
    }
}

// The scan as plainly as it can be put: each candidate in turn, usable and matching.
std::uintptr_t PlainWalk(const Mapping& mapping, std::uintptr_t start, std::uintptr_t count,
                         const unsigned char* pattern, const char* mask)
{
    const std::size_t length = std::strlen(mask);
    if (count != 0 && length == 0)
        return start;
    const std::uintptr_t base = mapping.At(0);
    const std::uintptr_t page = TestPageSize();
    const int* protections = mapping.protections.data();
    for (std::uintptr_t i = 0; i < count; ++i) {
        const std::uintptr_t candidate = start + i;
        bool usable = true;
        for (std::uintptr_t index = (candidate - base) / page;
             index <= (candidate + length - 1 - base) / page; ++index)
            usable = usable && (protections[index] & RX) == RX;
        if (usable && MatchSignatureAt(candidate, pattern, mask))
            return candidate;
    }
    return 0;
}

struct Signature {
    std::string mask;
    std::vector<unsigned char> pattern;
};

// Pattern bytes at random, the wildcards' too, so that they must be ignored.
Signature MakeSignature(const std::string& mask, std::mt19937& random)
{
    Signature signature = {mask, std::vector<unsigned char>(mask.size() + 1)};
    for (unsigned char& byte : signature.pattern)
        byte = static_cast<unsigned char>(random());
    return signature;
}

bool IsFixedByte(const Signature& signature, unsigned char value)
{
    for (std::size_t i = 0; i < signature.mask.size(); ++i) {
        if (signature.mask[i] == 'x' && signature.pattern[i] == value)
            return true;
    }
    return false;
}

// Random bytes, none equal to a fixed byte of the signature: only planted matches.
void FillAvoiding(const Mapping& mapping, const Signature& signature, std::mt19937& random)
{
    unsigned char allowed[256];
    std::size_t allowedCount = 0;
    for (unsigned value = 0; value < 256; ++value) {
        if (!IsFixedByte(signature, static_cast<unsigned char>(value)))
            allowed[allowedCount++] = static_cast<unsigned char>(value);
    }
    for (std::size_t i = 0; i < mapping.Size(); ++i)
        mapping.base[i] = allowed[random() % allowedCount];
}

// Bytes from a few values, so that chance matches are everywhere.
void FillFrom(const Mapping& mapping, const std::vector<unsigned char>& values,
              std::mt19937& random)
{
    for (std::size_t i = 0; i < mapping.Size(); ++i)
        mapping.base[i] = values[random() % values.size()];
}

void Plant(const Mapping& mapping, const Signature& signature, std::size_t offset)
{
    for (std::size_t i = 0; i < signature.mask.size() && offset + i < mapping.Size(); ++i) {
        if (signature.mask[i] == 'x')
            mapping.base[offset + i] = signature.pattern[i];
    }
}

long long Offset(const Mapping& mapping, std::uintptr_t address)
{
    return address == 0 ? -1 : static_cast<long long>(address - mapping.At(0));
}

// One comparison on every path the machine runs; true if it found a match, to let
// callers see that cases do match.
bool ExpectAgreement(const Mapping& mapping, std::uintptr_t start, std::uintptr_t count,
                     const Signature& signature, const std::string& what)
{
    const unsigned char* pattern = signature.pattern.data();
    const char* mask = signature.mask.c_str();
    const std::uintptr_t expected = PlainWalk(mapping, start, count, pattern, mask);
    for (ScanPath path : RunnableScanPaths()) {
        const unsigned long faultsBefore = CaughtReadFaults();
        const std::uintptr_t got = ScanForSignatureOnPath(path, start, count, pattern, mask);
        // Nothing changes these pages during the scan, so a caught fault would be a read
        // of memory the scan was told it may not read.
        EXPECT_EQ(CaughtReadFaults(), faultsBefore)
            << what << ", " << ScanPathName(path) << ": a read faulted";
        EXPECT_EQ(Offset(mapping, got), Offset(mapping, expected))
            << what << ", " << ScanPathName(path) << "; mask \"" << signature.mask
            << "\", range from offset " << Offset(mapping, start) << ", " << count
            << " candidates";
    }
    return expected != 0;
}

const char* const Masks[] = {
    "xxx????xxxxxxxxxxxx",     // the command entry's shape
    "x",                       // a single byte
    "????????????????????x",   // fixed only at the end, past the first 16
    "?????x??",                // one fixed byte among wildcards
    "x.x?xXx",                 // any character but 'x' is a wildcard, 'X' too
    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",  // 40 fixed bytes
    "x????????????????????????????????????????????????????????????????????x",  // wider than 64
};

// Interior page protections: one region; usable regions that meet; unusable pages of
// each kind next to usable ones.
const std::vector<int> Layouts[] = {
    {RX, RX, RX, RX, RX, RX, RX, RX},
    {RX, RWX, RX, RWX, RX, RWX, RX, RWX},
    {RX, NONE, RX, R, RX, X, RX, RW},
};

TEST(ScanForSignatureDifferential, MatchesPlantedAroundBlockPageRegionAndRangeEdges)
{
    const std::size_t page = TestPageSize();
    Mapping mapping;
    ASSERT_TRUE(Map(&mapping, 10));
    std::mt19937 random(20240611);
    int matched = 0, compared = 0;

    for (const std::vector<int>& layout : Layouts) {
        for (const char* mask : Masks) {
            const Signature signature = MakeSignature(mask, random);
            const long long length = static_cast<long long>(signature.mask.size());
            Unseal(mapping);
            FillAvoiding(mapping, signature, random);
            const std::vector<unsigned char> clean(mapping.base, mapping.base + mapping.Size());

            // Where each family of plants lies, and the range scanned around it.
            struct Edge {
                const char* name;
                std::size_t anchor;  // offset in the mapping
                long long lowest;    // plants at anchor + lowest .. anchor + highest
                long long highest;
                std::size_t rangeStart;
                std::size_t rangeCount;
            };
            std::vector<Edge> edges = {
                // Every offset of each fixed byte around a 128-byte boundary.
                {"block", page + 1024, -length - 1, 33, page + 600, 900},
                {"range end", 7 * page + 1000, -length - 1, 1, 7 * page + 700, 301},
                {"range start", 3 * page + 100, -2, 2, 3 * page + 100, 500},
            };
            // Page edges matter where they are region edges too.
            if (&layout != &Layouts[0]) {
                for (std::size_t boundary : {2u, 3u, 5u, 6u})
                    edges.push_back({"page", boundary * page, -length - 1, 1,
                                     boundary * page - 400, 800});
            }

            for (const Edge& edge : edges) {
                for (long long d = edge.lowest; d <= edge.highest; ++d) {
                    // Long masks: only the offsets near either end of the sweep.
                    if (length > 21 && d - edge.lowest > 12 && edge.highest - d > 12)
                        continue;
                    Unseal(mapping);
                    std::memcpy(mapping.base, clean.data(), clean.size());
                    const std::size_t at = static_cast<std::size_t>(
                        static_cast<long long>(edge.anchor) + d);
                    Plant(mapping, signature, at);
                    // A higher match, which must lose.
                    Plant(mapping, signature, at + signature.mask.size() + random() % 600);
                    Seal(&mapping, layout);
                    matched += ExpectAgreement(
                        mapping, mapping.At(edge.rangeStart), edge.rangeCount, signature,
                        std::string(edge.name) + " edge, planted at offset " +
                            std::to_string(at));
                    ++compared;
                }
            }
        }
    }
    EXPECT_GT(matched, compared / 2) << "the plants should mostly be found";
    Unmap(&mapping);
}

TEST(ScanForSignatureDifferential, RandomLayoutsMasksFillsAndRanges)
{
    Mapping mapping;
    ASSERT_TRUE(Map(&mapping, 10));
    std::mt19937 random(7);
    const int choices[] = {RX, RX, RX, RWX, R, RW, NONE, X};
    int matched = 0;
    const int cases = 200;

    for (int n = 0; n < cases; ++n) {
        std::vector<int> layout(8);
        for (int& protection : layout)
            protection = choices[random() % 8];

        // A mask of random length and shape: none, all wildcards, or 'x' at a rate.
        const std::size_t length = random() % 5 == 0 ? random() % 3 : 1 + random() % 70;
        const unsigned rate = random() % 5 == 0 ? 0 : 1 + random() % 100;
        std::string mask(length, '?');
        for (char& c : mask)
            c = random() % 100 < rate ? 'x' : '?';
        Signature signature = MakeSignature(mask, random);

        Unseal(mapping);
        if (random() % 2 == 0) {
            FillAvoiding(mapping, signature, random);
        } else {
            // Pattern and memory from the same few values: many chance matches.
            std::vector<unsigned char> values(1 + random() % 3);
            for (unsigned char& value : values)
                value = static_cast<unsigned char>(random());
            FillFrom(mapping, values, random);
            for (unsigned char& byte : signature.pattern)
                byte = values[random() % values.size()];
        }
        for (unsigned plants = random() % 4; plants != 0; --plants)
            Plant(mapping, signature, random() % (mapping.Size() - length));
        Seal(&mapping, layout);

        const std::size_t start = random() % (mapping.Size() - length);
        const std::size_t count = random() % (mapping.Size() - length - start + 1);
        matched += ExpectAgreement(mapping, mapping.At(start), count, signature,
                                   "case " + std::to_string(n));
    }
    EXPECT_GT(matched, cases / 4) << "the cases should often match";
    Unmap(&mapping);
}

// Stretches long enough for more than one of the scanner's chunks of two streams,
// matches around the chunks' and the streams' edges, and near misses in every round of
// both streams.
TEST(ScanForSignatureDifferential, LongStretchesAcrossStreamChunks)
{
    const std::size_t page = TestPageSize();
    const std::size_t pages = 2 + (2 * SignatureStreamGap + 600 * 1024) / page;
    Mapping mapping;
    ASSERT_TRUE(Map(&mapping, pages));
    std::mt19937 random(99);
    const std::size_t start = page;
    const std::size_t count = mapping.Size() - 2 * page - 40;
    int matched = 0;

    const std::vector<int> oneRegion = {RX};
    // A page that may not be read, a gap and 300 KiB in, splits the stretch.
    std::vector<int> split(pages - 2, RX);
    split[(SignatureStreamGap + 300 * 1024) / page] = NONE;
    const std::vector<int>* const layouts[] = {&oneRegion, &split};

    struct Sweep {
        const char* mask;
        std::vector<long long> offsets;  // from each chunk edge; the mask's length is added
    };
    const Sweep sweeps[] = {
        {Masks[0], {-1, 0, 64}},
        {Masks[1], {0}},
        {Masks[5], {-1}},
    };
    for (const Sweep& sweep : sweeps) {
        const Signature signature = MakeSignature(sweep.mask, random);
        Unseal(mapping);
        FillAvoiding(mapping, signature, random);
        const std::vector<unsigned char> clean(mapping.base, mapping.base + mapping.Size());
        for (const std::vector<int>* layout : layouts) {
            for (std::size_t chunkEdge : {SignatureStreamGap, 2 * SignatureStreamGap}) {
                for (long long d : sweep.offsets) {
                    Unseal(mapping);
                    std::memcpy(mapping.base, clean.data(), clean.size());
                    const std::size_t at = start + chunkEdge +
                                           static_cast<std::size_t>(d + 64) -
                                           signature.mask.size();
                    Plant(mapping, signature, at);
                    Seal(&mapping, *layout);
                    matched += ExpectAgreement(mapping, mapping.At(start), count, signature,
                                               "planted at offset " + std::to_string(at));
                }
            }
        }
    }

    // Near misses: the rarest fixed bytes of the pattern everywhere, a common fixed byte
    // nowhere, so every round of both streams has candidates that pass the quick test
    // yet never match. Plants: none; one late in the lower half below one early in the
    // upper; one in the upper half alone; one at the last candidate.
    const Signature nearMiss = {"xx??x", {0xA7, 0xA6, 0, 0, 0x00, 0}};
    const std::vector<std::size_t> nearMissPlants[] = {
        {}, {SignatureStreamGap - 200, SignatureStreamGap + 200}, {SignatureStreamGap + 1056},
        {count - 1}};
    for (const std::vector<std::size_t>& plants : nearMissPlants) {
        Unseal(mapping);
        FillFrom(mapping, {0xA7, 0xA6, 0x11}, random);
        for (std::size_t at : plants)
            Plant(mapping, nearMiss, start + at);
        Seal(&mapping, oneRegion);
        matched += ExpectAgreement(mapping, mapping.At(start), count, nearMiss,
                                   "near misses, " + std::to_string(plants.size()) +
                                       " planted, the first at " +
                                       std::to_string(plants.empty() ? 0 : plants[0]));
    }
    EXPECT_EQ(matched, 2 * 2 * (3 + 1 + 1) + 3) << "every plant should be found";
    Unmap(&mapping);
}

TEST(ScanForSignatureDifferential, DegenerateRangesAndMasks)
{
    const std::size_t page = TestPageSize();
    Mapping mapping;
    ASSERT_TRUE(Map(&mapping, 10));
    std::mt19937 random(3);
    const Signature command = MakeSignature(Masks[0], random);
    Unseal(mapping);
    FillAvoiding(mapping, command, random);
    Plant(mapping, command, 3 * page + 7);
    Seal(&mapping, Layouts[2]);

    struct Case {
        const char* name;
        Signature signature;
        std::size_t start;
        std::uintptr_t count;
    };
    const Case cases[] = {
        {"no candidates", command, 3 * page + 7, 0},
        {"empty mask in a page that may not be read", {"", {0}}, 2 * page - 5, 3},
        {"all wildcards from a page that may not be read", {"????", {0, 0, 0, 0, 0}},
         2 * page - 5, 50},
        {"all wildcards across an unusable page", {"????", {0, 0, 0, 0, 0}}, 2 * page - 2,
         2 * page},
        {"a range that would wrap", command, page, ~std::uintptr_t(0)},
    };
    for (const Case& c : cases)
        ExpectAgreement(mapping, mapping.At(c.start), c.count, c.signature, c.name);
    Unmap(&mapping);
}

}  // namespace
