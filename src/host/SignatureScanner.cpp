// Signature scan over the process's readable and executable memory. Regions are asked
// for one at a time, so a stretch that may not be read is stepped over whole.
#include "host/SignatureScanner.h"

#include "host/MemoryRegions.h"

#include <cstring>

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

    const std::uintptr_t last = start + (count - 1);
    std::uintptr_t candidate = start;

    // [candidate, usableEnd) is known to be readable and executable; usableEnd grows as
    // adjacent usable regions are joined, so a match may straddle two of them.
    std::uintptr_t usableEnd = start;
    for (;;) {
        if (usableEnd - candidate >= length) {
            // Every candidate up to usableEnd - length lies wholly in usable memory.
            std::uintptr_t stop = usableEnd - length;
            if (stop > last)
                stop = last;
            for (;;) {
                if (MatchSignatureAt(candidate, pattern, mask))
                    return candidate;
                if (candidate == stop)
                    break;
                ++candidate;
            }
            if (candidate == last)
                return 0;
            ++candidate;
            continue;
        }

        // The candidate's bytes run past what is known; ask about the next stretch.
        const MemoryRegion region = QueryMemoryRegion(usableEnd);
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
