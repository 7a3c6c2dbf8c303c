// The signature walk over one usable stretch: rounds of candidates filtered by the two
// probes with the widest vectors the CPU has (AVX2, else SSE2), walked in two streams,
// candidates one by one at either end, and the full compare of those that pass the
// probes. Rules:
// - Every path gives the lowest match: a round is looked into only once every round
//   below it in its stream has been, and a match in the upper stream stands only once
//   the lower stream below it has none.
// - A vector load covers the probe bytes of candidates of the stretch only, so nothing
//   is read past the last candidate's match.
// - The vector code is compiled for its instruction set function by function (target
//   attributes; Visual Studio takes the intrinsics anywhere) and runs only where the
//   CPU says it may, so the module still runs on an x86 without AVX2.
// - Vector values stay in the functions that make them: none is passed to or returned
//   from a call that is not inlined, and the hot loops need no more than the eight
//   vector registers of 32-bit x86, so no 32-byte value goes to the stack, whose
//   alignment 32-bit Windows does not keep.
#include "host/SignatureWalk.h"

#include "host/SignatureScanner.h"

#include <atomic>

#if defined(_M_IX86) || defined(_M_X64) || defined(__i386__) || defined(__x86_64__)
#define SIGNATURE_WALK_VECTORS 1
#include <immintrin.h>
#if defined(_MSC_VER)
#include <intrin.h>
#define SSE2_FUNCTION
#define AVX2_FUNCTION
#else
#include <cpuid.h>
#define SSE2_FUNCTION __attribute__((target("sse2")))
#define AVX2_FUNCTION __attribute__((target("avx2")))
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

#if defined(SIGNATURE_WALK_VECTORS)

// cpuid's eax, ebx, ecx and edx for a leaf and subleaf; zeros for a leaf past the last.
void Cpuid(unsigned leaf, unsigned subleaf, unsigned registers[4])
{
#if defined(_MSC_VER)
    int got[4];
    __cpuid(got, 0);
    const unsigned last = static_cast<unsigned>(got[0]);
    for (int i = 0; i < 4; ++i)
        registers[i] = 0;
    if (leaf > last)
        return;
    __cpuidex(got, static_cast<int>(leaf), static_cast<int>(subleaf));
    for (int i = 0; i < 4; ++i)
        registers[i] = static_cast<unsigned>(got[i]);
#else
    registers[0] = registers[1] = registers[2] = registers[3] = 0;
    __get_cpuid_count(leaf, subleaf, &registers[0], &registers[1], &registers[2],
                      &registers[3]);
#endif
}

// The OS's enabled saved-state bits (XCR0); to be asked only where cpuid shows OSXSAVE.
unsigned long long SavedVectorState()
{
#if defined(_MSC_VER)
    return _xgetbv(0);
#else
    unsigned low = 0, high = 0;
    __asm__ __volatile__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<unsigned long long>(high) << 32) | low;
#endif
}

bool CpuRunsSse2()
{
    unsigned leaf1[4];
    Cpuid(1, 0, leaf1);
    return (leaf1[3] & (1u << 26)) != 0;
}

// AVX2 in cpuid, and the OS saving both the XMM and the YMM state on a thread switch
// (without that, the upper halves would be lost).
bool CpuRunsAvx2()
{
    unsigned leaf1[4], leaf7[4];
    Cpuid(1, 0, leaf1);
    const unsigned osxsave = 1u << 27, avx = 1u << 28;
    if ((leaf1[2] & (osxsave | avx)) != (osxsave | avx))
        return false;
    if ((SavedVectorState() & 6) != 6)
        return false;
    Cpuid(7, 0, leaf7);
    return (leaf7[1] & (1u << 5)) != 0;
}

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

// Candidates a round takes: four vectors of each probe, OR-reduced into one test.
const std::uintptr_t Sse2Round = 64;
const std::uintptr_t Avx2Round = 128;

// Lanes all ones where the candidate at + i passes both probes; at + probes.first is on
// the vector's width, so that load never splits a cache line.
SSE2_FUNCTION inline __m128i ProbeHits16(const unsigned char* at, const Probes& probes,
                                         __m128i firstByte, __m128i secondByte)
{
    const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(at + probes.first));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + probes.second));
    return _mm_and_si128(_mm_cmpeq_epi8(a, firstByte), _mm_cmpeq_epi8(b, secondByte));
}

SSE2_FUNCTION inline __m128i RoundHits16(const unsigned char* at, const Probes& probes,
                                         __m128i firstByte, __m128i secondByte)
{
    __m128i hits = ProbeHits16(at, probes, firstByte, secondByte);
    hits = _mm_or_si128(hits, ProbeHits16(at + 16, probes, firstByte, secondByte));
    hits = _mm_or_si128(hits, ProbeHits16(at + 32, probes, firstByte, secondByte));
    return _mm_or_si128(hits, ProbeHits16(at + 48, probes, firstByte, secondByte));
}

// The first of the rounds lower, lower + 64, .. before lowerEnd where that round or the
// one gap above it holds a candidate that passes both probes; lowerEnd if none does.
SSE2_FUNCTION std::uintptr_t NextHitSse2(std::uintptr_t lower, std::uintptr_t lowerEnd,
                                         std::uintptr_t gap, const Probes& probes)
{
    const __m128i firstByte = _mm_set1_epi8(static_cast<char>(probes.firstByte));
    const __m128i secondByte = _mm_set1_epi8(static_cast<char>(probes.secondByte));
    for (; lower != lowerEnd; lower += Sse2Round) {
        const unsigned char* at = reinterpret_cast<const unsigned char*>(lower);
        const __m128i hits = _mm_or_si128(RoundHits16(at, probes, firstByte, secondByte),
                                          RoundHits16(at + gap, probes, firstByte, secondByte));
        if (_mm_movemask_epi8(hits) != 0)
            break;
    }
    return lower;
}

// Bit i set where the candidate block + i passes both probes.
SSE2_FUNCTION unsigned BlockHitsSse2(std::uintptr_t block, const Probes& probes)
{
    const __m128i hits = ProbeHits16(reinterpret_cast<const unsigned char*>(block), probes,
                                     _mm_set1_epi8(static_cast<char>(probes.firstByte)),
                                     _mm_set1_epi8(static_cast<char>(probes.secondByte)));
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

AVX2_FUNCTION inline __m256i ProbeHits32(const unsigned char* at, const Probes& probes,
                                         __m256i firstByte, __m256i secondByte)
{
    const __m256i a = _mm256_load_si256(reinterpret_cast<const __m256i*>(at + probes.first));
    const __m256i b =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + probes.second));
    return _mm256_and_si256(_mm256_cmpeq_epi8(a, firstByte), _mm256_cmpeq_epi8(b, secondByte));
}

AVX2_FUNCTION inline __m256i RoundHits32(const unsigned char* at, const Probes& probes,
                                         __m256i firstByte, __m256i secondByte)
{
    __m256i hits = ProbeHits32(at, probes, firstByte, secondByte);
    hits = _mm256_or_si256(hits, ProbeHits32(at + 32, probes, firstByte, secondByte));
    hits = _mm256_or_si256(hits, ProbeHits32(at + 64, probes, firstByte, secondByte));
    return _mm256_or_si256(hits, ProbeHits32(at + 96, probes, firstByte, secondByte));
}

// As NextHitSse2, in rounds of 128.
AVX2_FUNCTION std::uintptr_t NextHitAvx2(std::uintptr_t lower, std::uintptr_t lowerEnd,
                                         std::uintptr_t gap, const Probes& probes)
{
    const __m256i firstByte = _mm256_set1_epi8(static_cast<char>(probes.firstByte));
    const __m256i secondByte = _mm256_set1_epi8(static_cast<char>(probes.secondByte));
    for (; lower != lowerEnd; lower += Avx2Round) {
        const unsigned char* at = reinterpret_cast<const unsigned char*>(lower);
        const __m256i hits =
            _mm256_or_si256(RoundHits32(at, probes, firstByte, secondByte),
                            RoundHits32(at + gap, probes, firstByte, secondByte));
        if (!_mm256_testz_si256(hits, hits))
            break;
    }
    return lower;
}

AVX2_FUNCTION unsigned BlockHitsAvx2(std::uintptr_t block, const Probes& probes)
{
    const __m256i hits =
        ProbeHits32(reinterpret_cast<const unsigned char*>(block), probes,
                    _mm256_set1_epi8(static_cast<char>(probes.firstByte)),
                    _mm256_set1_epi8(static_cast<char>(probes.secondByte)));
    return static_cast<unsigned>(_mm256_movemask_epi8(hits));
}

// One vector path: its widths and its two functions that read memory. Only the hot
// loop (nextHit) runs per round; the rest runs where a round holds a survivor.
struct VectorWalk {
    std::uintptr_t vectorBytes;
    std::uintptr_t roundBytes;
    std::uintptr_t (*nextHit)(std::uintptr_t lower, std::uintptr_t lowerEnd,
                              std::uintptr_t gap, const Probes& probes);
    unsigned (*blockHits)(std::uintptr_t block, const Probes& probes);
};

const VectorWalk Sse2Walk = {16, Sse2Round, NextHitSse2, BlockHitsSse2};
const VectorWalk Avx2Walk = {32, Avx2Round, NextHitAvx2, BlockHitsAvx2};

// What the rounds of one stretch need.
struct Rounds {
    const VectorWalk* walk;
    const unsigned char* pattern;
    const char* mask;
    Probes probes;
};

// The lowest match in the round at candidate, trying only candidates that pass both
// probes.
bool FindInRound(std::uintptr_t candidate, const Rounds& rounds, std::uintptr_t* found)
{
    const VectorWalk& walk = *rounds.walk;
    for (std::uintptr_t block = candidate; block != candidate + walk.roundBytes;
         block += walk.vectorBytes) {
        for (unsigned bits = walk.blockHits(block, rounds.probes); bits != 0;
             bits &= bits - 1) {
            const std::uintptr_t survivor = block + LowestBit(bits);
            if (MatchSignatureAt(survivor, rounds.pattern, rounds.mask)) {
                *found = survivor;
                return true;
            }
        }
    }
    return false;
}

// The lowest match in the rounds first .. end - round, one after another.
bool FindInRoundsInOrder(std::uintptr_t first, std::uintptr_t end, const Rounds& rounds,
                         std::uintptr_t* found)
{
    for (;; first += rounds.walk->roundBytes) {
        first = rounds.walk->nextHit(first, end, 0, rounds.probes);
        if (first == end)
            return false;
        if (FindInRound(first, rounds, found))
            return true;
    }
}


// The lowest match in the rounds first .. end - round, taken in chunks whose lower and
// upper halves are walked in turns. A match in the upper half stands once the rest of
// the lower half, walked alone, has none.
bool FindInRounds(std::uintptr_t first, std::uintptr_t end, const Rounds& rounds,
                  std::uintptr_t* found)
{
    const std::uintptr_t round = rounds.walk->roundBytes;
    while (end - first >= 2 * round) {
        std::uintptr_t half = (end - first) / (2 * round) * round;
        if (half > SignatureStreamGap)
            half = SignatureStreamGap;
        const std::uintptr_t lowerEnd = first + half;
        for (std::uintptr_t lower = first;; lower += round) {
            lower = rounds.walk->nextHit(lower, lowerEnd, half, rounds.probes);
            if (lower == lowerEnd)
                break;
            if (FindInRound(lower, rounds, found))
                return true;
            std::uintptr_t upperFound = 0;
            if (FindInRound(lower + half, rounds, &upperFound)) {
                if (!FindInRoundsInOrder(lower + round, lowerEnd, rounds, found))
                    *found = upperFound;
                return true;
            }
        }
        first += 2 * half;
    }
    return FindInRoundsInOrder(first, end, rounds, found);
}

#endif

}  // namespace

namespace {

// The paths the CPU runs, as bits (1 << ScanPath); bit 0, the one-by-one path's, which
// always runs, marks them read. cpuid and xgetbv are read once per process, not at
// every scan (a hypervisor traps each); threads that read them at once store the same.
const unsigned CpuPathsRead = 1u;
std::atomic<unsigned> cpuPaths(0);

unsigned CpuPaths()
{
    unsigned paths = cpuPaths.load(std::memory_order_relaxed);
    if (paths != 0)
        return paths;
    paths = CpuPathsRead;
#if defined(SIGNATURE_WALK_VECTORS)
    if (CpuRunsSse2())
        paths |= 1u << static_cast<unsigned>(ScanPath::Sse2);
    if (CpuRunsAvx2())
        paths |= 1u << static_cast<unsigned>(ScanPath::Avx2);
#endif
    cpuPaths.store(paths, std::memory_order_relaxed);
    return paths;
}

}  // namespace

bool ScanPathRuns(ScanPath path)
{
    if (path == ScanPath::OneByOne)
        return true;
    return (CpuPaths() & (1u << static_cast<unsigned>(path))) != 0;
}

ScanPath WidestScanPath()
{
    if (ScanPathRuns(ScanPath::Avx2))
        return ScanPath::Avx2;
    if (ScanPathRuns(ScanPath::Sse2))
        return ScanPath::Sse2;
    return ScanPath::OneByOne;
}

bool FindInStretch(ScanPath path, std::uintptr_t first, std::uintptr_t stop,
                   const unsigned char* pattern, const char* mask, const Probes& probes,
                   std::uintptr_t* found)
{
    if (!probes.any) {
        // No fixed byte: the first candidate matches.
        *found = first;
        return true;
    }
    const std::uintptr_t end = stop + 1;  // stop lies below the top of memory
    std::uintptr_t candidate = first;

#if defined(SIGNATURE_WALK_VECTORS)
    // Rounds of candidates. A round's loads start at most one match length before its
    // last candidate's match ends, so none reaches past the stretch.
    const VectorWalk* walk = path == ScanPath::Avx2   ? &Avx2Walk
                             : path == ScanPath::Sse2 ? &Sse2Walk
                                                      : nullptr;
    if (walk != nullptr) {
        const std::uintptr_t lead = (0 - (first + probes.first)) & (walk->vectorBytes - 1);
        if (end - candidate >= lead + walk->roundBytes) {
            if (FindOneByOne(candidate, candidate + lead, pattern, mask, probes, found))
                return true;
            candidate += lead;
            const std::uintptr_t roundsEnd =
                candidate + (end - candidate) / walk->roundBytes * walk->roundBytes;
            const Rounds rounds = {walk, pattern, mask, probes};
            if (FindInRounds(candidate, roundsEnd, rounds, found))
                return true;
            candidate = roundsEnd;
        }
    }
#else
    (void)path;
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
