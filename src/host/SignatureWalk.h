// The walk over one stretch of memory that is known to be usable, on one of three
// paths that give the same answer: candidates one by one, SSE2 rounds, AVX2 rounds.
#pragma once

#include "host/SignatureProbes.h"

#include <cstdint>

// How far apart the vector paths' two streams of rounds walk at most: a stretch up to
// twice this is walked in two halves side by side, a longer one in chunks of twice
// this. Two streams keep twice the memory requests in flight, which one stream at this
// many instructions a byte does not; streams 64 KiB or 256 KiB apart gave less, and
// half of 64 MiB less again (measured with bench/ScanBenchmark.cpp).
const std::uintptr_t SignatureStreamGap = std::uintptr_t(4) << 20;

// The ways a stretch may be walked, narrowest first.
enum class ScanPath { OneByOne, Sse2, Avx2 };

// True if this build has the path and this CPU can run it (for AVX2, with the OS
// saving the vector registers' upper halves). OneByOne runs everywhere.
bool ScanPathRuns(ScanPath path);

// The widest path that runs here: the one a scan takes.
ScanPath WidestScanPath();

// The lowest match among the candidates first .. stop, every byte of whose match is
// known to be usable; reads nothing outside that memory. The path must run here.
bool FindInStretch(ScanPath path, std::uintptr_t first, std::uintptr_t stop,
                   const unsigned char* pattern, const char* mask, const Probes& probes,
                   std::uintptr_t* found);
