// UTF-8 and UTF-16 list files ("UTF-8" and "Unicode" in Notepad) sent as the game takes
// text, in its ANSI code page: the same text saved as ANSI sends the same commands.
// The file is read in binary, so a 0D 0A or 1A byte inside a UTF-16 character is no
// line end or end of file; the text-mode rules apply to the characters instead.
#include "lists/UnicodeListText.h"

#include "lists/Utf16Surrogates.h"

static const long NoCharacter = -1;
static const long ReplacementCharacter = 0xFFFD;
static const long CtrlZ = 0x1A;

void StartUnicodeListText(UnicodeListText* text, std::FILE* file, ListFileEncoding encoding)
{
    text->file = file;
    text->encoding = encoding;
    text->bufferCount = 0;
    text->bufferNext = 0;
    text->utf8 = Utf8Decoder{};
    text->heldByte = EOF;
    text->heldUnit = NoCharacter;
    text->heldCharacter = NoCharacter;
    text->ended = false;
    text->pendingCount = 0;
}

static int ReadByte(UnicodeListText* text)
{
    if (text->bufferNext == text->bufferCount) {
        text->bufferCount = std::fread(text->buffer, 1, sizeof text->buffer, text->file);
        text->bufferNext = 0;
        if (text->bufferCount == 0)
            return EOF;
    }
    return text->buffer[text->bufferNext++];
}

// Bytes that are no character become U+FFFD each, as Windows decodes them.
static long ReadUtf8Character(UnicodeListText* text)
{
    for (;;) {
        int byte = text->heldByte;
        text->heldByte = EOF;
        if (byte == EOF)
            byte = ReadByte(text);
        if (byte == EOF) {
            if (!Utf8CharacterOpen(&text->utf8))
                return NoCharacter;
            text->utf8 = Utf8Decoder{};
            return ReplacementCharacter;
        }
        unsigned long character = 0;
        switch (DecodeUtf8Byte(&text->utf8, static_cast<unsigned char>(byte), &character)) {
        case Utf8NeedsMore:
            continue;
        case Utf8Complete:
            return static_cast<long>(character);
        case Utf8Invalid:
            return ReplacementCharacter;
        case Utf8InvalidBefore:
            text->heldByte = byte;
            return ReplacementCharacter;
        }
    }
}

// The next 16-bit code unit; an odd byte at the very end is no unit and is dropped.
static long ReadUnit(UnicodeListText* text)
{
    if (text->heldUnit != NoCharacter) {
        const long unit = text->heldUnit;
        text->heldUnit = NoCharacter;
        return unit;
    }
    const int first = ReadByte(text);
    const int second = first != EOF ? ReadByte(text) : EOF;
    if (second == EOF)
        return NoCharacter;
    return text->encoding == Utf16BigEndian ? (first << 8) | second : (second << 8) | first;
}

// A surrogate without its partner becomes U+FFFD.
static long ReadUtf16Character(UnicodeListText* text)
{
    const long unit = ReadUnit(text);
    if (unit == NoCharacter)
        return NoCharacter;
    if (IsHighSurrogate(static_cast<unsigned long>(unit))) {
        const long next = ReadUnit(text);
        if (next != NoCharacter && IsLowSurrogate(static_cast<unsigned long>(next)))
            return static_cast<long>(CharacterFromSurrogates(static_cast<unsigned long>(unit),
                                                             static_cast<unsigned long>(next)));
        text->heldUnit = next;
        return ReplacementCharacter;
    }
    if (IsLowSurrogate(static_cast<unsigned long>(unit)))
        return ReplacementCharacter;
    return unit;
}

static long ReadFileCharacter(UnicodeListText* text)
{
    return text->encoding == Utf8Text ? ReadUtf8Character(text) : ReadUtf16Character(text);
}

// The next character as text mode gives the bytes of an 8-bit file: CR LF as LF, and
// nothing from the first Ctrl+Z on.
static long ReadTextCharacter(UnicodeListText* text)
{
    if (text->ended)
        return NoCharacter;
    long character = text->heldCharacter;
    text->heldCharacter = NoCharacter;
    if (character == NoCharacter)
        character = ReadFileCharacter(text);
    if (character == '\r') {
        const long next = ReadFileCharacter(text);
        if (next == '\n')
            return '\n';
        text->heldCharacter = next;
    }
    if (character == CtrlZ || character == NoCharacter) {
        text->ended = true;
        return NoCharacter;
    }
    return character;
}

bool ReadUnicodePiece(UnicodeListText* text, char* piece, std::size_t size)
{
    std::size_t length = 0;
    for (unsigned i = 0; i < text->pendingCount; ++i)
        piece[length++] = text->pending[i];
    text->pendingCount = 0;
    while (length + 1 < size) {
        const long character = ReadTextCharacter(text);
        if (character == NoCharacter)
            break;
        char bytes[AnsiCharacterMaxBytes];
        const unsigned count = CharacterToAnsi(static_cast<unsigned long>(character), bytes);
        if (length + count + 1 > size) {
            for (unsigned i = 0; i < count; ++i)
                text->pending[i] = bytes[i];
            text->pendingCount = count;
            break;
        }
        for (unsigned i = 0; i < count; ++i)
            piece[length++] = bytes[i];
        if (character == '\n')
            break;
    }
    piece[length] = '\0';
    return length > 0;
}
