// Tells a list file's encoding. A file without a mark counts as UTF-8 when its text is
// valid UTF-8 and holds at least one character beyond ASCII, which is how Notepad
// takes such a file when it opens it; anything else is 8-bit text, sent as it is.
//
// In a double-byte ANSI code page (932, 936, 949, 950) that rule alone loses text: a
// lead byte from C2 to DF and a trail byte from 80 to BF are also a two-byte UTF-8
// character, and such pairs are common there (936's CB AE is "water", 949's C3 A2 is
// a Hangul syllable; both read as UTF-8 as a Latin letter the code page lacks). A UTF-8
// text of those languages is made of three-byte characters instead. So there a file
// is UTF-8 only when every character beyond ASCII is of that kind
// (IsEastAsianUtf8Character), and ANSI otherwise. What that gives up: a UTF-8 file
// without a mark that holds a two-byte character (an accented Latin letter, Greek,
// Cyrillic, the middle dot) is taken for ANSI there; saved with a mark, or as
// "Unicode", it is read right. In a single-byte code page (1252, 1251) ANSI text is
// almost never valid UTF-8, and the plain rule stands.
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

// Reads the rest of the file. Only the text before a Ctrl+Z counts: the 8-bit reading
// stops there too (see ListFileText.cpp).
static bool IsUtf8BeyondAscii(ListFileBytes* bytes, bool eastAsianOnly)
{
    Utf8Decoder decoder = {};
    bool beyondAscii = false;
    for (;;) {
        const int byte = ReadListFileByte(bytes);
        if (byte == EOF || byte == CtrlZ)
            return beyondAscii && !Utf8CharacterOpen(&decoder) && !ListFileBytesFailed(bytes);
        unsigned long character = 0;
        const Utf8Step step = DecodeUtf8Byte(&decoder, static_cast<unsigned char>(byte), &character);
        if (step == Utf8Invalid || step == Utf8InvalidBefore)
            return false;
        if (step == Utf8Complete && character >= 0x80) {
            if (eastAsianOnly && !IsEastAsianUtf8Character(character))
                return false;
            beyondAscii = true;
        }
    }
}

ListFileEncoding ReadListFileEncoding(ListFileBytes* bytes)
{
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
    const bool utf8 = IsUtf8BeyondAscii(bytes, AnsiCodePageIsDoubleByte());
    SeekListFileBytes(bytes, 0);
    return utf8 ? Utf8Text : EightBitText;
}
