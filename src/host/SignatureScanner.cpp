// Signature scan over the process's readable and executable memory. Regions are asked
// for one at a time, so a stretch that may not be read is stepped over whole; memory
// that the game frees or protects meanwhile is passed over when a read of it faults.
#include "host/SignatureScanner.h"

#include "host/MemoryRegions.h"
#include "host/ReadFaultGuard.h"
#include "host/SignatureProbes.h"
#include "host/SignatureWalk.h"

#include <cstring>

namespace {

// One stretch of candidates handed to the read-fault guard.
struct Stretch {
    ScanPath path;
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
    stretch->matched = FindInStretch(stretch->path, stretch->first, stretch->stop, stretch->pattern,
                                     stretch->mask, *stretch->probes, &stretch->found);
}

// The unit in which memory that vanished under a read is passed over: the x86 page.
// Where pages are larger, the rest of the page is asked about afresh and passed over
// the same way, so only the speed of that rare case depends on it.
const std::uintptr_t FaultPageSize = 4096;

std::uintptr_t ScanRange(ScanPath path, std::uintptr_t start, std::uintptr_t last,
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
            Stretch stretch = {path, candidate, stop, pattern, mask, &probes, 0, false};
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

std::uintptr_t ScanForSignature(std::uintptr_t start, std::uintptr_t count,
                                const unsigned char* pattern, const char* mask)
{
    return ScanForSignatureOnPath(WidestScanPath(), start, count, pattern, mask);
}

std::uintptr_t ScanForSignatureOnPath(ScanPath path, std::uintptr_t start,
                                      std::uintptr_t count, const unsigned char* pattern,
                                      const char* mask)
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
    const std::uintptr_t found = ScanRange(path, start, last, pattern, mask, length);
    DisarmReadFaults();
    return found;
}
