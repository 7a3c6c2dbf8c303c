// The native tests' twin of the Windows conversion, so the tests check the bytes the
// game really receives: code page 1252, the ANSI code page of a Wine prefix (and of
// western Windows), exactly as WideCharToMultiByte without best fit gives it under
// Wine; the other code pages a test may choose by glibc's iconv, whose tables for them
// are Microsoft's, and their lead bytes as Windows' code page tables give them.
#include "lists/ListFileText.h"

#include <cstddef>
#include <iconv.h>

// Characters are converted as glibc's iconv has the code page in use, which for these
// characters is Windows' own table.
static unsigned codePageInUse = 1252;
static iconv_t converter = reinterpret_cast<iconv_t>(-1);

// The characters of bytes 0x80 to 0x9F; 0 where 1252 defines none, and there the byte
// stands for the C1 control of the same number, both ways.
static const unsigned short HighControlBlock[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

struct CodePageRow {
    unsigned codePage;
    const char* iconvName;
    unsigned char leadRanges[4];  // first and last lead byte of up to two ranges
};

static const CodePageRow CodePages[] = {
    {1251, "CP1251", {0, 0, 0, 0}},
    {932, "CP932", {0x81, 0x9F, 0xE0, 0xFC}},
    {936, "CP936", {0x81, 0xFE, 0, 0}},
    {949, "CP949", {0x81, 0xFE, 0, 0}},
    {950, "CP950", {0x81, 0xFE, 0, 0}},
};

static const CodePageRow* RowInUse()
{
    for (const CodePageRow& row : CodePages) {
        if (row.codePage == codePageInUse)
            return &row;
    }
    return nullptr;
}

void UseAnsiCodePage(unsigned codePage)
{
    if (converter != reinterpret_cast<iconv_t>(-1))
        iconv_close(converter);
    converter = reinterpret_cast<iconv_t>(-1);
    codePageInUse = codePage;
    const CodePageRow* row = RowInUse();
    if (row != nullptr)
        converter = iconv_open(row->iconvName, "UTF-32LE");
}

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

static unsigned CharacterTo1252(unsigned long character, char* bytes)
{
    if (character >= 0xA0 && character <= 0xFF) {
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

unsigned CharacterBeyondAsciiToAnsi(unsigned long character, char* bytes)
{
    if (converter == reinterpret_cast<iconv_t>(-1))
        return CharacterTo1252(character, bytes);
    char in[4] = {static_cast<char>(character & 0xFF), static_cast<char>((character >> 8) & 0xFF),
                  static_cast<char>((character >> 16) & 0xFF), 0};
    char* inNext = in;
    std::size_t inLeft = sizeof in;
    char* outNext = bytes;
    std::size_t outLeft = AnsiCharacterMaxBytes;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inNext, &inLeft, &outNext, &outLeft) == static_cast<std::size_t>(-1) ||
        outNext == bytes)
        return DefaultCharacters(character, bytes);
    return static_cast<unsigned>(outNext - bytes);
}

bool AnsiCodePageIsDoubleByte()
{
    const CodePageRow* row = RowInUse();
    return row != nullptr && row->leadRanges[0] != 0;
}

bool IsAnsiLeadByte(unsigned char value)
{
    const CodePageRow* row = RowInUse();
    if (row == nullptr)
        return false;
    return (row->leadRanges[0] != 0 && value >= row->leadRanges[0] && value <= row->leadRanges[1]) ||
           (row->leadRanges[2] != 0 && value >= row->leadRanges[2] && value <= row->leadRanges[3]);
}
