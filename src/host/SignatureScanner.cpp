// Signature scan over the process's readable and executable memory. Regions are asked
// for one at a time, so a stretch that may not be read is stepped over whole; memory
// that the game frees or protects meanwhile is passed over when a read of it faults.
#include "host/SignatureScanner.h"

#include "host/MemoryRegions.h"
#include "host/ReadFaultGuard.h"

#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define SIGNATURE_SCANNER_SSE2 1
#include <emmintrin.h>
#include <xmmintrin.h>
#if defined(_MSC_VER)
#include <intrin.h>
#endif
#endif

namespace {

// How common each byte value is in 32-bit x86 code: the rounded log2 of its share plus
// 16 (13 is one byte in eight, 4 one in four thousand), counted over compiled
// libraries, with 0xCC raised for the int3 padding other compilers put between
// functions. Candidates are tested first on the pattern's two rarest fixed bytes: its
// leading bytes are mostly opcodes that every function holds, and would let nearly
// every candidate through to the full compare.
const unsigned char ByteCommonness[256] = {
    13, 10, 9,  8,  11, 8,  7,  7,  10, 7,  6,  6,  10, 6,  6,  10,  // 0x00
    10, 6,  6,  6,  9,  7,  6,  5,  8,  6,  5,  5,  8,  5,  5,  6,   // 0x10
    8,  6,  5,  5,  12, 5,  8,  5,  7,  6,  5,  5,  7,  5,  5,  5,   // 0x20
    8,  8,  5,  5,  7,  5,  5,  5,  7,  8,  5,  7,  7,  6,  5,  5,   // 0x30
    8,  7,  6,  7,  11, 9,  7,  7,  7,  6,  5,  5,  9,  7,  6,  6,   // 0x40
    9,  8,  7,  7,  8,  9,  8,  8,  7,  6,  5,  8,  8,  8,  7,  7,   // 0x50
    7,  6,  6,  7,  7,  7,  9,  6,  8,  6,  8,  6,  8,  7,  6,  6,   // 0x60
    7,  7,  6,  6,  10, 8,  7,  6,  7,  6,  6,  6,  8,  6,  6,  6,   // 0x70
    8,  7,  6,  11, 9,  10, 6,  6,  7,  11, 5,  11, 7,  10, 6,  5,   // 0x80
    10, 5,  5,  5,  7,  6,  5,  5,  6,  5,  5,  5,  6,  6,  5,  5,   // 0x90
    7,  6,  4,  5,  6,  5,  4,  4,  6,  5,  5,  5,  6,  5,  4,  5,   // 0xA0
    7,  5,  5,  5,  8,  6,  8,  7,  8,  6,  6,  5,  7,  6,  6,  5,   // 0xB0
    9,  8,  8,  8,  9,  6,  8,  10, 7,  7,  6,  6,  11, 5,  6,  5,   // 0xC0
    7,  6,  7,  6,  6,  5,  6,  6,  8,  8,  6,  6,  6,  7,  6,  6,   // 0xD0
    8,  6,  6,  5,  8,  7,  5,  5,  10, 8,  6,  8,  9,  6,  6,  6,   // 0xE0
    8,  6,  6,  6,  7,  6,  8,  7,  8,  7,  7,  7,  8,  8,  9,  12,  // 0xF0
};

// Two fixed positions of the pattern that a candidate must pass before the full
// compare. With a single fixed byte both name it; with none there is no filter.
struct Probes {
    bool any;
    std::uintptr_t first;
    std::uintptr_t second;
    unsigned char firstByte;
    unsigned char secondByte;
};

Probes ChooseProbes(const unsigned char* pattern, const char* mask, std::uintptr_t length)
{
    Probes probes = {false, 0, 0, 0, 0};
    for (std::uintptr_t i = 0; i < length; ++i) {
        if (mask[i] != 'x')
            continue;
        if (!probes.any) {
            probes = {true, i, i, pattern[i], pattern[i]};
            continue;
        }
        const unsigned commonness = ByteCommonness[pattern[i]];
        if (commonness < ByteCommonness[probes.firstByte]) {
            probes.second = probes.first;
            probes.secondByte = probes.firstByte;
            probes.first = i;
            probes.firstByte = pattern[i];
        } else if (probes.second == probes.first ||
                   commonness < ByteCommonness[probes.secondByte]) {
            probes.second = i;
            probes.secondByte = pattern[i];
        }
    }
    return probes;
}

bool PassesProbes(const unsigned char* memory, const Probes& probes)
{
    return memory[probes.first] == probes.firstByte && memory[probes.second] == probes.secondByte;
}

// The lowest match among the candidates first .. end - 1.
bool FindOneByOne(std::uintptr_t first, std::uintptr_t end, const unsigned char* pattern,
                  const char* mask, const Probes& probes, std::uintptr_t* found)
{
    for (std::uintptr_t candidate = first; candidate != end; ++candidate) {
        if (PassesProbes(reinterpret_cast<const unsigned char*>(candidate), probes) &&
            MatchSignatureAt(candidate, pattern, mask)) {
            *found = candidate;
            return true;
        }
    }
    return false;
}

#if defined(SIGNATURE_SCANNER_SSE2)

// What the rounds of 64 candidates need, fixed for one stretch.
struct Rounds {
    const unsigned char* pattern;
    const char* mask;
    Probes probes;
    __m128i firstByte;
    __m128i secondByte;
    std::uintptr_t prefetchEnd;  // rounds from here on prefetch their own memory
};

// Far enough ahead to cover the memory latency at the loop's pace; the hardware
// prefetcher alone leaves it well short of what a plain read of the memory achieves.
const std::uintptr_t PrefetchDistance = 2048;

unsigned LowestBit(unsigned bits)
{
#if defined(_MSC_VER)
    unsigned long index;
    _BitScanForward(&index, bits);
    return static_cast<unsigned>(index);
#else
    return static_cast<unsigned>(__builtin_ctz(bits));
#endif
}

// Lane i all ones if the candidate at + i passes both probes. at + probes.first is on
// 16 bytes, so that load folds into its compare and never splits a cache line.
inline __m128i ProbeHits16(const unsigned char* at, const Rounds& rounds)
{
    const Probes& probes = rounds.probes;
    const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(at + probes.first));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + probes.second));
    return _mm_and_si128(_mm_cmpeq_epi8(a, rounds.firstByte),
                         _mm_cmpeq_epi8(b, rounds.secondByte));
}

// Prefetches ahead of the round at candidate, and returns lanes that are all ones
// where one of its 64 candidates passes both probes.
inline __m128i RoundHits(std::uintptr_t candidate, const Rounds& rounds)
{
    const unsigned char* at = reinterpret_cast<const unsigned char*>(candidate);
    const unsigned char* next =
        candidate < rounds.prefetchEnd ? at + rounds.probes.first + PrefetchDistance : at;
    _mm_prefetch(reinterpret_cast<const char*>(next), _MM_HINT_T0);
    return _mm_or_si128(_mm_or_si128(ProbeHits16(at, rounds), ProbeHits16(at + 16, rounds)),
                        _mm_or_si128(ProbeHits16(at + 32, rounds), ProbeHits16(at + 48, rounds)));
}

// The lowest match in the round at candidate, trying only candidates that pass both
// probes.
bool FindInRound(std::uintptr_t candidate, const Rounds& rounds, std::uintptr_t* found)
{
    const unsigned char* at = reinterpret_cast<const unsigned char*>(candidate);
    for (unsigned block = 0; block < 64; block += 16) {
        unsigned bits = static_cast<unsigned>(_mm_movemask_epi8(ProbeHits16(at + block, rounds)));
        for (; bits != 0; bits &= bits - 1) {
            const std::uintptr_t survivor = candidate + block + LowestBit(bits);
            if (MatchSignatureAt(survivor, rounds.pattern, rounds.mask)) {
                *found = survivor;
                return true;
            }
        }
    }
    return false;
}

// The lowest match in the rounds first .. end - 64, one after another.
bool FindInRoundsInOrder(std::uintptr_t first, std::uintptr_t end, const Rounds& rounds,
                         std::uintptr_t* found)
{
    for (std::uintptr_t candidate = first; candidate != end; candidate += 64) {
        if (_mm_movemask_epi8(RoundHits(candidate, rounds)) != 0 &&
            FindInRound(candidate, rounds, found))
            return true;
    }
    return false;
}

// Two streams of rounds this far apart keep twice the memory requests in flight: one
// stream at this many instructions a byte falls behind what the memory delivers, and
// streams closer together contend for the same cache sets.
const std::uintptr_t StreamGap = 256 * 1024;

// Upper rounds with survivors that wait for the lower half to prove empty.
const int PendingLimit = 16;

// The lowest match in the rounds first .. end - 64, taken in chunks whose lower and
// upper halves are walked in turns. The full compare still sees survivors in rising
// order: those of the upper half wait until the lower half is done, and when too many
// wait, the lower half is finished alone and the next chunk starts at the upper round.
bool FindInRounds(std::uintptr_t first, std::uintptr_t end, const Rounds& rounds,
                  std::uintptr_t* found)
{
    while (end - first >= 128) {
        std::uintptr_t half = (end - first) / 128 * 64;
        if (half > StreamGap)
            half = StreamGap;
        const std::uintptr_t lowerEnd = first + half;
        std::uintptr_t pending[PendingLimit];
        int pendingCount = 0;
        std::uintptr_t lower = first;
        std::uintptr_t upper = lowerEnd;
        for (; lower != lowerEnd; lower += 64, upper += 64) {
            const __m128i lowerHits = RoundHits(lower, rounds);
            const __m128i upperHits = RoundHits(upper, rounds);
            if (_mm_movemask_epi8(_mm_or_si128(lowerHits, upperHits)) == 0)
                continue;
            if (_mm_movemask_epi8(lowerHits) != 0 && FindInRound(lower, rounds, found))
                return true;
            if (_mm_movemask_epi8(upperHits) != 0) {
                if (pendingCount == PendingLimit)
                    break;
                pending[pendingCount++] = upper;
            }
        }
        if (lower != lowerEnd && FindInRoundsInOrder(lower + 64, lowerEnd, rounds, found))
            return true;
        for (int i = 0; i < pendingCount; ++i) {
            if (FindInRound(pending[i], rounds, found))
                return true;
        }
        first = upper;  // past the chunk, or the upper round that found no place
    }
    return FindInRoundsInOrder(first, end, rounds, found);
}

#endif

// The lowest match among the candidates first .. stop, every byte of whose match is
// known to be usable.
bool FindInStretch(std::uintptr_t first, std::uintptr_t stop, const unsigned char* pattern,
                   const char* mask, const Probes& probes, std::uintptr_t* found)
{
    if (!probes.any) {
        // No fixed byte: the first candidate matches.
        *found = first;
        return true;
    }
    const std::uintptr_t end = stop + 1;  // stop lies below the top of memory
    std::uintptr_t candidate = first;

#if defined(SIGNATURE_SCANNER_SSE2)
    // Rounds of 64 candidates. A round's loads start at most one match length before
    // its last candidate's match ends, so none reaches past the stretch; rounds too
    // near its end prefetch their own memory for the same reason.
    const std::uintptr_t lead = (0 - (first + probes.first)) & 15;
    if (end - candidate >= lead + 64) {
        if (FindOneByOne(candidate, candidate + lead, pattern, mask, probes, found))
            return true;
        candidate += lead;
        const std::uintptr_t roundsEnd = candidate + (end - candidate) / 64 * 64;
        const Rounds rounds = {
            pattern,
            mask,
            probes,
            _mm_set1_epi8(static_cast<char>(probes.firstByte)),
            _mm_set1_epi8(static_cast<char>(probes.secondByte)),
            roundsEnd - candidate > PrefetchDistance ? roundsEnd - PrefetchDistance : candidate,
        };
        if (FindInRounds(candidate, roundsEnd, rounds, found))
            return true;
        candidate = roundsEnd;
    }
#endif

    return FindOneByOne(candidate, end, pattern, mask, probes, found);
}

// One stretch of candidates handed to the read-fault guard.
struct Stretch {
    std::uintptr_t first;
    std::uintptr_t stop;
    const unsigned char* pattern;
    const char* mask;
    const Probes* probes;
    std::uintptr_t found;
    bool matched;
};

void ScanStretch(void* context)
{
    Stretch* stretch = static_cast<Stretch*>(context);
    stretch->matched = FindInStretch(stretch->first, stretch->stop, stretch->pattern,
                                     stretch->mask, *stretch->probes, &stretch->found);
}

// The unit in which memory that vanished under a read is passed over: the x86 page.
// Where pages are larger, the rest of the page is asked about afresh and passed over
// the same way, so only the speed of that rare case depends on it.
const std::uintptr_t FaultPageSize = 4096;

std::uintptr_t ScanRange(std::uintptr_t start, std::uintptr_t last,
                         const unsigned char* pattern, const char* mask, std::uintptr_t length)
{
    const Probes probes = ChooseProbes(pattern, mask, length);
    std::uintptr_t candidate = start;

    // [candidate, usableEnd) is known to be readable and executable; usableEnd grows as
    // adjacent usable regions are joined, so a match may straddle two of them.
    std::uintptr_t usableEnd = start;
    // Set after a fault: the region at usableEnd is taken to be unusable up to here.
    bool passOver = false;
    std::uintptr_t passOverEnd = 0;
    for (;;) {
        if (usableEnd - candidate >= length) {
            // Every candidate up to usableEnd - length lies wholly in usable memory.
            std::uintptr_t stop = usableEnd - length;
            if (stop > last)
                stop = last;
            Stretch stretch = {candidate, stop, pattern, mask, &probes, 0, false};
            std::uintptr_t fault = 0;
            if (!RunCatchingReadFaults(ScanStretch, &stretch, candidate, stop + length,
                                       &fault)) {
                // The game freed or protected the faulting page since it was asked
                // about. The two streams give no single point below which every
                // candidate is done, so those wholly below the page are scanned again
                // (they may still hold the lowest match); those touching it are passed
                // over, and the memory after it is asked about afresh.
                const std::uintptr_t page = fault - fault % FaultPageSize;
                usableEnd = page > candidate ? page : candidate;
                passOver = true;
                passOverEnd = page + FaultPageSize;
                continue;
            }
            if (stretch.matched)
                return stretch.found;
            if (stop == last)
                return 0;
            candidate = stop + 1;
            continue;
        }

        // The candidate's bytes run past what is known; ask about the next stretch.
        MemoryRegion region = {usableEnd, passOverEnd, false};
        if (!passOver)
            region = QueryMemoryRegion(usableEnd);
        passOver = false;
        if (region.end != 0 && region.end <= usableEnd)
            return 0;  // a platform answer that does not move forward: give up safely
        if (region.readableExecutable) {
            if (region.end == 0)
                return 0;  // usable to the top of the address space: cannot happen in practice
            usableEnd = region.end;
            continue;
        }

        // No candidate whose bytes reach into this region can match: resume after it.
        if (region.end == 0 || region.end > last)
            return 0;
        candidate = region.end;
        usableEnd = region.end;
    }
}

}  // namespace

bool MatchSignatureAt(std::uintptr_t address, const unsigned char* pattern, const char* mask)
{
    const unsigned char* memory = reinterpret_cast<const unsigned char*>(address);
    for (; *mask != '\0'; ++mask, ++memory, ++pattern) {
        if (*mask == 'x' && *memory != *pattern)
            return false;
    }
    return true;
}

std::uintptr_t ScanForSignature(std::uintptr_t start, std::uintptr_t count,
                                const unsigned char* pattern, const char* mask)
{
    if (count == 0)
        return 0;
    const std::uintptr_t length = std::strlen(mask);
    if (length == 0)
        return start;  // nothing to read, so nothing can be out of reach

    // A range that would wrap ends at the top of memory instead.
    const std::uintptr_t last =
        count - 1 > ~std::uintptr_t(0) - start ? ~std::uintptr_t(0) : start + (count - 1);
    ArmReadFaults();
    const std::uintptr_t found = ScanRange(start, last, pattern, mask, length);
    DisarmReadFaults();
    return found;
}
