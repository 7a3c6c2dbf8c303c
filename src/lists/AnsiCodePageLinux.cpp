// The native tests' twin of the Windows conversion: code page 1252, the ANSI code page
// of a Wine prefix (and of western Windows), exactly as WideCharToMultiByte without
// best fit gives it under Wine, so the tests check the bytes the game really receives.
#include "lists/AnsiCodePage.h"

// The characters of bytes 0x80 to 0x9F; 0 where 1252 defines none, and there the byte
// stands for the C1 control of the same number, both ways.
static const unsigned short HighControlBlock[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// In UTF-16 a character beyond the first plane is two units, each of which Windows
// turns into a '?' of its own.
static unsigned DefaultCharacters(unsigned long character, char* bytes)
{
    bytes[0] = '?';
    if (character < 0x10000)
        return 1;
    bytes[1] = '?';
    return 2;
}

unsigned CharacterToAnsi(unsigned long character, char* bytes)
{
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        bytes[0] = static_cast<char>(character);
        return 1;
    }
    for (unsigned i = 0; i < 32; ++i) {
        const unsigned long mapped = HighControlBlock[i] != 0 ? HighControlBlock[i] : 0x80 + i;
        if (mapped == character) {
            bytes[0] = static_cast<char>(0x80 + i);
            return 1;
        }
    }
    return DefaultCharacters(character, bytes);
}
