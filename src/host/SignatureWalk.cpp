// The signature walk over one usable stretch: SSE2 rounds of 64 candidates in two
// streams with software prefetch, candidates one by one at either end, and the full
// compare of those that pass the probes.
#include "host/SignatureWalk.h"

#include "host/SignatureScanner.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define SIGNATURE_SCANNER_SSE2 1
#include <emmintrin.h>
#include <xmmintrin.h>
#if defined(_MSC_VER)
#include <intrin.h>
#endif
#endif

namespace {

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
#if defined(_MSC_VER)
#pragma warning(push)
#pragma warning(disable : 4324)  // padded for the vectors' alignment, as it should be
#endif
struct Rounds {
    const unsigned char* pattern;
    const char* mask;
    Probes probes;
    __m128i firstByte;
    __m128i secondByte;
    std::uintptr_t prefetchEnd;  // rounds from here on prefetch their own memory
};
#if defined(_MSC_VER)
#pragma warning(pop)
#endif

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


}  // namespace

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

bool MatchSignatureAt(std::uintptr_t address, const unsigned char* pattern, const char* mask)
{
    const unsigned char* memory = reinterpret_cast<const unsigned char*>(address);
    for (; *mask != '\0'; ++mask, ++memory, ++pattern) {
        if (*mask == 'x' && *memory != *pattern)
            return false;
    }
    return true;
}
