// The probe choice: a table of how common each byte value is in 32-bit x86 code, and
// the pick of the pattern's two rarest fixed bytes by it.
#include "host/SignatureProbes.h"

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

}  // namespace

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
