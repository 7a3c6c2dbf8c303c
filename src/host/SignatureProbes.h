// The scanner's first filter: two fixed bytes of the pattern, the rarest in x86 code,
// that a candidate must hold before it is compared in full.
#pragma once

#include <cstdint>

// Two fixed positions of the pattern that a candidate must pass before the full
// compare. With a single fixed byte both name it; with none there is no filter.
struct Probes {
    bool any;
    std::uintptr_t first;
    std::uintptr_t second;
    unsigned char firstByte;
    unsigned char secondByte;
};

// The two rarest fixed positions of the pattern, by the commonness of their bytes.
Probes ChooseProbes(const unsigned char* pattern, const char* mask, std::uintptr_t length);

inline bool PassesProbes(const unsigned char* memory, const Probes& probes)
{
    return memory[probes.first] == probes.firstByte && memory[probes.second] == probes.secondByte;
}
