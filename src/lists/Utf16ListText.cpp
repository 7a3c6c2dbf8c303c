// UTF-16 list files ("Unicode" in Notepad) decoded into the UTF-8 bytes the same text
// has when saved as UTF-8, so both send the game the same commands. The file is read
// in binary: text mode would take a 0D 0A or 1A byte inside a character for a line
// end or the file's end.
#include "lists/Utf16ListText.h"

static const long NoUnit = -1;
static const long ReplacementCharacter = 0xFFFD;

void StartUtf16ListText(Utf16ListText* text, std::FILE* file, bool bigEndian)
{
    text->file = file;
    text->bigEndian = bigEndian;
    text->pendingCount = 0;
    text->pendingNext = 0;
    text->holding = false;
    text->held = NoUnit;
}

// The next 16-bit code unit; an odd byte at the very end is no unit and is dropped.
static long ReadUnit(Utf16ListText* text)
{
    if (text->holding) {
        text->holding = false;
        return text->held;
    }
    const int first = std::fgetc(text->file);
    const int second = first != EOF ? std::fgetc(text->file) : EOF;
    if (second == EOF)
        return NoUnit;
    return text->bigEndian ? (first << 8) | second : (second << 8) | first;
}

static void HoldUnit(Utf16ListText* text, long unit)
{
    text->holding = true;
    text->held = unit;
}

static bool IsHighSurrogate(long unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

static bool IsLowSurrogate(long unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The next character; a surrogate without its partner becomes U+FFFD.
static long ReadCharacter(Utf16ListText* text)
{
    const long unit = ReadUnit(text);
    if (unit == '\r') {
        const long next = ReadUnit(text);
        if (next == '\n')
            return '\n';
        HoldUnit(text, next);
        return unit;
    }
    if (IsHighSurrogate(unit)) {
        const long next = ReadUnit(text);
        if (IsLowSurrogate(next))
            return 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
        HoldUnit(text, next);
        return ReplacementCharacter;
    }
    if (IsLowSurrogate(unit))
        return ReplacementCharacter;
    return unit;
}

static void EncodeUtf8(Utf16ListText* text, long character)
{
    unsigned char* out = text->pending;
    if (character < 0x80) {
        out[0] = static_cast<unsigned char>(character);
        text->pendingCount = 1;
    } else if (character < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (character >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (character & 0x3F));
        text->pendingCount = 2;
    } else if (character < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (character >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((character >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (character & 0x3F));
        text->pendingCount = 3;
    } else {
        out[0] = static_cast<unsigned char>(0xF0 | (character >> 18));
        out[1] = static_cast<unsigned char>(0x80 | ((character >> 12) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | ((character >> 6) & 0x3F));
        out[3] = static_cast<unsigned char>(0x80 | (character & 0x3F));
        text->pendingCount = 4;
    }
    text->pendingNext = 0;
}

// The next byte of the text as UTF-8, or EOF.
static int ReadByte(Utf16ListText* text)
{
    if (text->pendingNext == text->pendingCount) {
        const long character = ReadCharacter(text);
        if (character == NoUnit)
            return EOF;
        EncodeUtf8(text, character);
    }
    return text->pending[text->pendingNext++];
}

bool ReadUtf16Piece(Utf16ListText* text, char* piece, std::size_t size)
{
    std::size_t length = 0;
    while (length + 1 < size) {
        const int byte = ReadByte(text);
        if (byte == EOF)
            break;
        piece[length++] = static_cast<char>(byte);
        if (byte == '\n')
            break;
    }
    piece[length] = '\0';
    return length > 0;
}
