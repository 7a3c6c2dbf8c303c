// Tells a list file's encoding. A file without a mark counts as UTF-8 when its text is
// valid UTF-8 and holds at least one character beyond ASCII, which is how Notepad
// takes such a file when it opens it; anything else is 8-bit text, sent as it is.
//
// In a double-byte ANSI code page (932, 936, 949, 950) that rule alone loses text: a
// lead byte from C2 to DF and a trail byte from 80 to BF are also a two-byte UTF-8
// character, and such pairs are common there (936's CB AE is "water", 949's C3 A2 is
// a Hangul syllable; both read as UTF-8 as a Latin letter the code page lacks). A UTF-8
// text of those languages holds three-byte characters instead, which ANSI text forms
// only by chance over several characters. So there a file is UTF-8 only when at least
// one character is of that kind (IsEastAsianUtf8Character), whatever two-byte signs
// it holds besides (the middle dot of a name, degrees, a times sign), and ANSI
// otherwise. ANSI text of one or two characters is at most four bytes, too few for a
// three-byte character and a two-byte one together, so there it gives what the
// stricter rule (every character East Asian) gives. What it gives up: a UTF-8 file without a
// mark whose characters beyond ASCII are all two-byte ones (accented Latin letters,
// Greek, Cyrillic) is taken for ANSI there; saved with a mark, or as "Unicode", it is
// read right. docs/design.md has the measured errors. In a single-byte code page
// (1252, 1251) ANSI text is almost never valid UTF-8, and the plain rule stands.
#include "lists/ListFileEncoding.h"

#include "lists/AnsiCodePage.h"
#include "lists/Utf8Decoding.h"

static const unsigned char CtrlZ = 0x1A;

// First and last character of each kind of range.
static const unsigned long EastAsianRanges[][2] = {
    {0x2000, 0x27BF},    // general punctuation, symbols, arrows, box drawing, shapes
    {0x2E80, 0x9FFF},    // CJK radicals and punctuation, kana, bopomofo, jamo, ideographs
    {0xAC00, 0xD7AF},    // Hangul syllables
    {0xF900, 0xFAFF},    // CJK compatibility ideographs
    {0xFE30, 0xFE4F},    // CJK compatibility forms
    {0xFF00, 0xFFEF},    // fullwidth and halfwidth forms
    {0x1F000, 0x1FAFF},  // emoji and pictographs
    {0x20000, 0x3FFFF},  // the rarer ideographs
};

bool IsEastAsianUtf8Character(unsigned long character)
{
    for (const auto& range : EastAsianRanges) {
        if (character >= range[0] && character <= range[1])
            return true;
    }
    return false;
}

// Where the reading through a file without a mark stands.
struct EncodingScan {
    Utf8Decoder utf8;
    bool beyondAscii;     // a UTF-8 character beyond ASCII was seen
    bool eastAsian;       // one of them was East Asian
    bool leadBytes[256];  // the double-byte code page's lead bytes; none elsewhere
    bool afterLead;       // the last byte was a lead byte, as ANSI text
    bool ansiValid;       // every lead byte so far had a trail byte after it
};

// As ListFileText.cpp takes an 8-bit file's double-byte character: a lead byte, then
// a trail byte of 0x40 or above (and none of the bytes no code page uses as one).
static bool IsTrailByte(int byte)
{
    return byte >= 0x40 && byte != 0x7F && byte != 0xFF;
}

// Reads the rest of the file. Only the text before a Ctrl+Z counts: the 8-bit reading
// stops there too (see ListFileText.cpp). False at a byte that cannot be UTF-8.
static bool ScanUtf8(ListFileBytes* bytes, EncodingScan* scan)
{
    for (;;) {
        const int byte = ReadListFileByte(bytes);
        if (byte == EOF || byte == CtrlZ) {
            if (scan->afterLead)
                scan->ansiValid = false;
            return !Utf8CharacterOpen(&scan->utf8) && !ListFileBytesFailed(bytes) &&
                   !ListFileBytesStopped(bytes);
        }
        if (scan->afterLead) {
            scan->ansiValid = scan->ansiValid && IsTrailByte(byte);
            scan->afterLead = false;
        } else {
            scan->afterLead = scan->leadBytes[byte];
        }
        unsigned long character = 0;
        const Utf8Step step = DecodeUtf8Byte(&scan->utf8, static_cast<unsigned char>(byte), &character);
        if (step == Utf8Invalid || step == Utf8InvalidBefore)
            return false;
        if (step == Utf8Complete && character >= 0x80) {
            scan->beyondAscii = true;
            scan->eastAsian = scan->eastAsian || IsEastAsianUtf8Character(character);
        }
    }
}

ListFileEncoding ReadListFileEncoding(ListFileBytes* bytes, bool* eitherWay)
{
    *eitherWay = false;
    int mark[3];
    for (int& byte : mark)
        byte = ReadListFileByte(bytes);
    if (mark[0] == 0xFF && mark[1] == 0xFE) {
        SeekListFileBytes(bytes, 2);
        return Utf16LittleEndian;
    }
    if (mark[0] == 0xFE && mark[1] == 0xFF) {
        SeekListFileBytes(bytes, 2);
        return Utf16BigEndian;
    }
    if (mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF)
        return Utf8Text;
    SeekListFileBytes(bytes, 0);
    EncodingScan scan = {};
    const bool doubleByte = AnsiCodePageIsDoubleByte();
    for (unsigned byte = 0; byte < 256; ++byte)
        scan.leadBytes[byte] = doubleByte && IsAnsiLeadByte(static_cast<unsigned char>(byte));
    scan.ansiValid = true;
    const bool utf8 = ScanUtf8(bytes, &scan) && scan.beyondAscii;
    SeekListFileBytes(bytes, 0);
    *eitherWay = doubleByte && utf8 && scan.ansiValid;
    return utf8 && (!doubleByte || scan.eastAsian) ? Utf8Text : EightBitText;
}
