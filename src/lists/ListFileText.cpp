// The rules by which a list file's text reaches the game. The same text saved as ANSI,
// UTF-8 ("UTF-8" in Notepad) or UTF-16 ("Unicode") sends the same commands.
//
// Byte order marks: FF FE is UTF-16 little-endian, FE FF UTF-16 big-endian, EF BB BF
// UTF-8; the mark is no part of the text.
//
// No mark: a file counts as UTF-8 when its text is valid UTF-8 and holds at least one
// character beyond ASCII, which is how Notepad takes such a file when it opens it;
// anything else is 8-bit text, sent as it is. In a double-byte ANSI code page (932,
// 936, 949, 950) that rule alone loses text: a lead byte from C2 to DF and a trail byte
// from 80 to BF are also a two-byte UTF-8 character, and such pairs are common there
// (936's CB AE is "water", 949's C3 A2 is a Hangul syllable; both read as UTF-8 as a
// Latin letter the code page lacks). A UTF-8 text of those languages holds three-byte
// characters instead, which ANSI text forms only by chance over several characters. So
// there a file is UTF-8 only when at least one character is of that kind
// (IsEastAsianUtf8Character), whatever two-byte signs it holds besides (the middle dot
// of a name, degrees, a times sign), and ANSI otherwise. ANSI text of one or two
// characters is at most four bytes, too few for a three-byte character and a two-byte
// one together, so there it gives what the stricter rule (every character East Asian)
// gives. What it gives up: a UTF-8 file without a mark whose characters beyond ASCII
// are all two-byte ones (accented Latin letters, Greek, Cyrillic) is taken for ANSI
// there; saved with a mark, or as "Unicode", it is read right. docs/design.md has the
// measured errors. In a single-byte code page (1252, 1251) ANSI text is almost never
// valid UTF-8, and the plain rule stands.
//
// UTF-8: as Unicode defines it, with the bounds on each lead byte's second byte that
// rule out overlong forms, surrogates and characters beyond U+10FFFF. Bytes that are no
// character become U+FFFD each, as Windows decodes them.
//
// UTF-16: a character beyond the first plane is a high and a low surrogate; a surrogate
// without its partner becomes U+FFFD, and an odd byte at the very end is dropped.
//
// Text mode: the file's bytes are taken as they are, and the rules the C run-time reads
// every text file by are applied here, the same way to every encoding: CR LF arrives as
// LF, and a Ctrl+Z (0x1A) is the end of the text. So a 0D 0A or 1A byte inside a UTF-16
// character is no line end or end of file.
//
// ANSI: a Unicode file's characters are converted into the game's ANSI code page by the
// platform (CharacterBeyondAsciiToAnsi); ASCII is itself. 8-bit text keeps its bytes.
//
// The double-byte cut: a piece never splits a character's bytes, neither a converted
// one's nor an 8-bit file's double-byte one's (a lead byte and the trail byte after it,
// which is 0x40 or above; a lead byte before a lower byte is a broken character, and the
// byte after it stands alone).
#include "lists/ListFileText.h"

#include <cstring>

static const long NoCharacter = -1;
static const long ReplacementCharacter = 0xFFFD;
static const long CtrlZ = 0x1A;

// Every trail byte of Windows' double-byte code pages is at least 0x40; a lead byte
// before a lower byte (a line end, a Ctrl+Z, a digit) is a broken character, and the
// byte after it stands alone.
static const long LowestTrailByte = 0x40;

// Fills the table of the ANSI code page's lead bytes; none where doubleByte is false.
static void NoteLeadBytes(bool leadBytes[256], bool doubleByte)
{
    for (unsigned byte = 0; byte < 256; ++byte)
        leadBytes[byte] = doubleByte && IsAnsiLeadByte(static_cast<unsigned char>(byte));
}

// --- UTF-16 ---

// The first unit of a surrogate pair (D800 to DBFF).
static bool IsHighSurrogate(unsigned long unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// The second unit of a surrogate pair (DC00 to DFFF).
static bool IsLowSurrogate(unsigned long unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The character a high and a low surrogate stand for together.
static unsigned long CharacterFromSurrogates(unsigned long high, unsigned long low)
{
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

unsigned long DecodeUtf16Units(unsigned long first, long next, unsigned* unitsUsed)
{
    *unitsUsed = 1;
    if (IsHighSurrogate(first)) {
        if (next != NoCharacter && IsLowSurrogate(static_cast<unsigned long>(next))) {
            *unitsUsed = 2;
            return CharacterFromSurrogates(first, static_cast<unsigned long>(next));
        }
        return ReplacementCharacter;
    }
    return IsLowSurrogate(first) ? ReplacementCharacter : first;
}

unsigned CharacterToUtf16(unsigned long character, wchar_t units[2])
{
    if (character < 0x10000) {
        units[0] = static_cast<wchar_t>(character);
        return 1;
    }
    units[0] = static_cast<wchar_t>(0xD800 + ((character - 0x10000) >> 10));
    units[1] = static_cast<wchar_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
    return 2;
}

// --- UTF-8 ---

static Utf8Step Start(Utf8Decoder* decoder, unsigned char byte, unsigned long* character)
{
    decoder->lowest = 0x80;
    decoder->highest = 0xBF;
    if (byte < 0x80) {
        *character = byte;
        return Utf8Complete;
    }
    if (byte >= 0xC2 && byte <= 0xDF) {
        decoder->needed = 1;
        decoder->character = byte & 0x1Fu;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        if (byte == 0xE0)
            decoder->lowest = 0xA0;
        if (byte == 0xED)
            decoder->highest = 0x9F;
        decoder->needed = 2;
        decoder->character = byte & 0x0Fu;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        if (byte == 0xF0)
            decoder->lowest = 0x90;
        if (byte == 0xF4)
            decoder->highest = 0x8F;
        decoder->needed = 3;
        decoder->character = byte & 0x07u;
    } else {
        return Utf8Invalid;
    }
    return Utf8NeedsMore;
}

Utf8Step DecodeUtf8Byte(Utf8Decoder* decoder, unsigned char byte, unsigned long* character)
{
    if (decoder->needed == 0)
        return Start(decoder, byte, character);
    if (byte < decoder->lowest || byte > decoder->highest) {
        decoder->needed = 0;
        return Utf8InvalidBefore;
    }
    decoder->lowest = 0x80;
    decoder->highest = 0xBF;
    decoder->character = (decoder->character << 6) | (byte & 0x3Fu);
    if (--decoder->needed != 0)
        return Utf8NeedsMore;
    *character = decoder->character;
    return Utf8Complete;
}

bool Utf8CharacterOpen(const Utf8Decoder* decoder)
{
    return decoder->needed != 0;
}

// --- The ANSI code page ---

unsigned CharacterToAnsi(unsigned long character, char* bytes)
{
    if (character < 0x80) {
        bytes[0] = static_cast<char>(character);
        return 1;
    }
    return CharacterBeyondAsciiToAnsi(character, bytes);
}

// --- The encoding of a list file ---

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

// A trail byte as ANSI text would have one: the 8-bit reading's (LowestTrailByte or
// above), and none of the bytes that no code page uses as one.
static bool IsTrailByte(int byte)
{
    return byte >= LowestTrailByte && byte != 0x7F && byte != 0xFF;
}

// Reads the rest of the file. Only the text before a Ctrl+Z counts: the 8-bit reading
// stops there too. False at a byte that cannot be UTF-8.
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
    NoteLeadBytes(scan.leadBytes, doubleByte);
    scan.ansiValid = true;
    const bool utf8 = ScanUtf8(bytes, &scan) && scan.beyondAscii;
    SeekListFileBytes(bytes, 0);
    *eitherWay = doubleByte && utf8 && scan.ansiValid;
    return utf8 && (!doubleByte || scan.eastAsian) ? Utf8Text : EightBitText;
}

// --- A list file read as pieces of command text ---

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
    NoteLeadBytes(text->leadBytes, encoding == EightBitText && AnsiCodePageIsDoubleByte());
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
    const long next = IsHighSurrogate(static_cast<unsigned long>(unit)) ? ReadUnit(text) : NoCharacter;
    unsigned unitsUsed = 0;
    const unsigned long character = DecodeUtf16Units(static_cast<unsigned long>(unit), next, &unitsUsed);
    if (unitsUsed == 1)
        text->heldUnit = next;
    return static_cast<long>(character);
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

std::size_t ReadListFilePiece(ListFileText* text, char* piece, std::size_t size)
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
    return length;
}

// --- One list file: its bytes and its text ---

bool OpenListFile(ListFileReader* reader, const char* path)
{
    if (!OpenListFileBytes(&reader->bytes, path))
        return false;
    const ListFileEncoding encoding = ReadListFileEncoding(&reader->bytes, &reader->eitherWay);
    StartListFileText(&reader->text, &reader->bytes, encoding);
    return true;
}

// A NUL byte in the file ends its line: the game's entry takes C strings, so nothing
// after it on the line could ever be given, and the line keeps its line feed, so the
// game never joins it to the next line. The rest of the line is read and dropped; if
// it cannot be read to its end, the piece goes without a line feed, as the line's
// start, which the replay drops with the rest.
bool ReadListPiece(ListFileReader* reader, char* piece, std::size_t size)
{
    const std::size_t length = ReadListFilePiece(&reader->text, piece, size);
    if (length == 0) {
        ReleaseListFileBytes(&reader->bytes);
        return false;
    }
    const std::size_t text = std::strlen(piece);
    if (text == length)
        return true;
    bool lineEnded = piece[length - 1] == '\n';
    char rest[512];
    while (!lineEnded) {
        const std::size_t count = ReadListFilePiece(&reader->text, rest, sizeof rest);
        if (count == 0)
            break;
        lineEnded = rest[count - 1] == '\n';
    }
    piece[text] = lineEnded ? '\n' : '\0';
    piece[text + 1] = '\0';
    return true;
}

bool ListFileReadWhole(ListFileReader* reader)
{
    return !ListFileBytesFailed(&reader->bytes) && !ListFileBytesStopped(&reader->bytes);
}

bool ListFileReadStopped(ListFileReader* reader)
{
    return ListFileBytesStopped(&reader->bytes);
}

bool ListFileEncodingChosen(ListFileReader* reader, bool* utf8)
{
    *utf8 = reader->text.encoding == Utf8Text;
    return reader->eitherWay;
}

void CloseListFile(ListFileReader* reader)
{
    CloseListFileBytes(&reader->bytes);
}
