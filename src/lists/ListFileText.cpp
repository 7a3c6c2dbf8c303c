// A list file's text as the game takes it, in its ANSI code page: the same text saved
// as ANSI, UTF-8 ("UTF-8" in Notepad) or UTF-16 ("Unicode") sends the same commands.
// The file's bytes are taken as they are, and the text-mode rules are applied here, the same way
// to every encoding: CR LF arrives as LF, and a Ctrl+Z (0x1A) is the end of the text,
// as in every text file the C run-time reads. So a 0D 0A or 1A byte inside a UTF-16
// character is no line end or end of file. 8-bit text keeps its bytes; a double-byte
// character in it (a lead byte and the trail byte after it) is kept in one piece.
#include "lists/ListFileText.h"

#include "lists/Utf16Surrogates.h"

static const long NoCharacter = -1;
static const long ReplacementCharacter = 0xFFFD;
static const long CtrlZ = 0x1A;
// Every trail byte of Windows' double-byte code pages is at least 0x40; a lead byte
// before a lower byte (a line end, a Ctrl+Z, a digit) is a broken character, and the
// byte after it stands alone.
static const long LowestTrailByte = 0x40;

void StartListFileText(ListFileText* text, ListFileBytes* bytes, ListFileEncoding encoding)
{
    text->bytes = bytes;
    text->encoding = encoding;
    text->utf8 = Utf8Decoder{};
    text->heldByte = EOF;
    text->heldUnit = NoCharacter;
    text->heldCharacter = NoCharacter;
    text->heldTextCharacter = NoCharacter;
    text->ended = false;
    text->pendingCount = 0;
    const bool doubleByte = encoding == EightBitText && AnsiCodePageIsDoubleByte();
    for (unsigned byte = 0; byte < 256; ++byte)
        text->leadBytes[byte] = doubleByte && IsAnsiLeadByte(static_cast<unsigned char>(byte));
}

static int ReadByte(ListFileText* text)
{
    return ReadListFileByte(text->bytes);
}

// Bytes that are no character become U+FFFD each, as Windows decodes them.
static long ReadUtf8Character(ListFileText* text)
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
static long ReadUnit(ListFileText* text)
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
static long ReadUtf16Character(ListFileText* text)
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

// A character of a Unicode file, or a byte of an 8-bit one.
static long ReadFileCharacter(ListFileText* text)
{
    switch (text->encoding) {
    case EightBitText: {
        const int byte = ReadByte(text);
        return byte == EOF ? NoCharacter : byte;
    }
    case Utf8Text:
        return ReadUtf8Character(text);
    case Utf16LittleEndian:
    case Utf16BigEndian:
        return ReadUtf16Character(text);
    }
    return NoCharacter;
}

// The next character by the text-mode rules: CR LF as LF, and nothing from the first
// Ctrl+Z on.
static long ReadTextCharacter(ListFileText* text)
{
    long character = text->heldTextCharacter;
    text->heldTextCharacter = NoCharacter;
    if (character != NoCharacter)
        return character;
    if (text->ended)
        return NoCharacter;
    character = text->heldCharacter;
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

// The bytes the game gets for the next character: converted from Unicode, or an 8-bit
// file's one or two bytes. 0 at the end of the text.
static unsigned ReadAnsiCharacter(ListFileText* text, char* bytes, bool* lineEnd)
{
    const long character = ReadTextCharacter(text);
    if (character == NoCharacter)
        return 0;
    *lineEnd = character == '\n';
    if (text->encoding != EightBitText)
        return CharacterToAnsi(static_cast<unsigned long>(character), bytes);
    bytes[0] = static_cast<char>(character);
    if (!text->leadBytes[character])
        return 1;
    const long trail = ReadTextCharacter(text);
    if (trail < LowestTrailByte) {
        text->heldTextCharacter = trail;
        return 1;
    }
    bytes[1] = static_cast<char>(trail);
    return 2;
}

bool ReadListFilePiece(ListFileText* text, char* piece, std::size_t size)
{
    std::size_t length = 0;
    for (unsigned i = 0; i < text->pendingCount; ++i)
        piece[length++] = text->pending[i];
    text->pendingCount = 0;
    while (length + 1 < size) {
        char bytes[AnsiCharacterMaxBytes];
        bool lineEnd = false;
        const unsigned count = ReadAnsiCharacter(text, bytes, &lineEnd);
        if (count == 0)
            break;
        if (length + count + 1 > size) {
            for (unsigned i = 0; i < count; ++i)
                text->pending[i] = bytes[i];
            text->pendingCount = count;
            break;
        }
        for (unsigned i = 0; i < count; ++i)
            piece[length++] = bytes[i];
        if (lineEnd)
            break;
    }
    piece[length] = '\0';
    return length > 0;
}
