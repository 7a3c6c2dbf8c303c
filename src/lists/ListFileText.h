// A list file's text: how its encoding is told, how each encoding is decoded, and how
// its characters become the bytes the game takes, in its ANSI code page. The rules are
// at the head of ListFileText.cpp; the ANSI code page itself is the platform's
// (AnsiCodePageWindows.cpp, AnsiCodePageNative.cpp).
#pragma once

#include "lists/ListFileBytes.h"

#include <cstddef>

// --- UTF-16 ---

// The character that begins with the unit first, next being the unit after it (or -1
// when there is none); *unitsUsed says whether next was part of it (2) or not (1). A
// surrogate without its partner is U+FFFD.
unsigned long DecodeUtf16Units(unsigned long first, long next, unsigned* unitsUsed);

// Writes the character (a Unicode scalar value) as one or two UTF-16 units and returns
// how many.
unsigned CharacterToUtf16(unsigned long character, wchar_t units[2]);

// --- UTF-8 ---

// Where the decoding of one character stands; zero-initialise it to start.
struct Utf8Decoder {
    unsigned long character;
    unsigned needed;  // continuation bytes still to come
    unsigned char lowest;
    unsigned char highest;  // bounds of the next continuation byte
};

enum Utf8Step {
    Utf8NeedsMore = 0,  // the byte began or continued a character
    Utf8Complete = 1,   // the byte ended a character, now in *character
    Utf8Invalid = 2,    // the byte can be no part of a character
    // The character so far is invalid, and this byte is no part of it: it must be
    // decoded again, as the start of what follows.
    Utf8InvalidBefore = 3
};

// Takes the next byte. Overlong forms, surrogates and characters above U+10FFFF are
// invalid, each at the first byte that shows it.
Utf8Step DecodeUtf8Byte(Utf8Decoder* decoder, unsigned char byte, unsigned long* character);

// True while a character has begun and not ended: at the end of the text, invalid.
bool Utf8CharacterOpen(const Utf8Decoder* decoder);

// --- The ANSI code page (the platform's twins, but for ASCII) ---

// The most bytes one character takes in any ANSI code page Windows offers (4 with
// UTF-8 as the system's code page).
const unsigned AnsiCharacterMaxBytes = 4;

// Writes the character (a Unicode scalar value) as the system's ANSI code page has it
// and returns how many bytes that took, 1 to AnsiCharacterMaxBytes. ASCII is itself in
// every ANSI code page. A character the code page lacks becomes the code page's default
// character, '?'.
unsigned CharacterToAnsi(unsigned long character, char* bytes);

// CharacterToAnsi for a character beyond ASCII: the platform's conversion.
unsigned CharacterBeyondAsciiToAnsi(unsigned long character, char* bytes);

// True when the ANSI code page is a double-byte one (932, 936, 949, 950): a character
// there is one byte or a lead byte and a trail byte.
bool AnsiCodePageIsDoubleByte();

// True when the byte value begins a two-byte character in the ANSI code page; never in a
// single-byte code page.
bool IsAnsiLeadByte(unsigned char value);

// Native twin only, for the tests: makes codePage the ANSI code page of what follows
// (1252, 1251, 932, 936, 949 or 950; 1252 until a test says otherwise).
void UseAnsiCodePage(unsigned codePage);

// --- The encoding of a list file ---

enum ListFileEncoding {
    EightBitText = 0,       // no mark, and not taken for UTF-8: the bytes are the text
    Utf8Text = 1,           // EF BB BF, or no mark and taken for UTF-8 (see below)
    Utf16LittleEndian = 2,  // FF FE
    Utf16BigEndian = 3      // FE FF
};

// The bytes are at their start. Leaves them just past the byte order mark, or at their
// start when there is none. A file with no mark is read through once, up to its end,
// its first Ctrl+Z byte (the end of its text) or its first byte that cannot be UTF-8,
// whichever comes first. Without a mark, a file is UTF-8 when it is valid UTF-8
// holding characters beyond ASCII, and, in a double-byte ANSI code page, at least one
// of them is of the kind IsEastAsianUtf8Character takes. *eitherWay tells that the
// rule had to choose: in a double-byte code page, a file without a mark whose bytes
// are valid UTF-8 beyond ASCII and valid ANSI text too (every lead byte before a trail
// byte).
ListFileEncoding ReadListFileEncoding(ListFileBytes* bytes, bool* eitherWay);

// True for the characters a UTF-8 text of Japanese, Chinese or Korean holds beyond
// ASCII: three- and four-byte ones of CJK ideographs, kana, Hangul, CJK and general
// punctuation, fullwidth forms, symbols and emoji. Never a two-byte one (U+0080 to
// U+07FF), which is what ANSI text of those code pages looks like when it happens to
// be valid UTF-8.
bool IsEastAsianUtf8Character(unsigned long character);

// --- A list file read as pieces of command text ---

// Where the reading of one file's text stands.
struct ListFileText {
    ListFileBytes* bytes;
    ListFileEncoding encoding;
    Utf8Decoder utf8;
    int heldByte;  // a UTF-8 byte to decode again, or EOF
    long heldUnit;  // a UTF-16 unit read ahead, or -1
    long heldCharacter;  // a character read ahead after a CR, or -1
    long heldTextCharacter;  // a text character read ahead after a lead byte, or -1
    bool ended;  // the file's end or a Ctrl+Z has been reached
    bool leadBytes[256];  // the ANSI code page's lead bytes, for 8-bit text
    char pending[AnsiCharacterMaxBytes];  // a character that did not fit the last piece
    unsigned pendingCount;
};

// The bytes are just past their byte order mark (if any).
void StartListFileText(ListFileText* text, ListFileBytes* bytes, ListFileEncoding encoding);

// Like fgets in text mode on the same text saved in the ANSI code page: at most
// size - 1 bytes, ending after a line feed, NUL-terminated; CR LF arrives as LF and a
// Ctrl+Z ends the text. A character's bytes are never split between two pieces: not
// a converted one's, nor an 8-bit file's double-byte one's. size must exceed
// AnsiCharacterMaxBytes. Gives the piece's length, NUL bytes of the file included; 0
// when the text has nothing more (its end, or a read error: ListFileBytesFailed tells
// them apart).
std::size_t ReadListFilePiece(ListFileText* text, char* piece, std::size_t size);

// One list file: its bytes as they were when the replay began, and its text.
struct ListFileReader {
    ListFileBytes bytes;
    ListFileText text;
    bool eitherWay;  // the encoding rule had to choose (see ReadListFileEncoding)
};

// Takes the file's bytes (OpenListFileBytes) and tells its encoding. False, with
// nothing left open, when it cannot be opened (missing, or not readable).
bool OpenListFile(ListFileReader* reader, const char* path);

// The next piece: at most size - 1 bytes, ending after a line feed, NUL-terminated, in
// the game's ANSI code page; size is 512 for the game. A NUL byte of the file ends its
// line there: the piece ends with the line's line feed, and the rest of the line is
// dropped. False at the end of the text or
// on a read error, a change of the file or a stop (see ListFileBytes.h); the memory of
// a file read whole goes back then.
bool ReadListPiece(ListFileReader* reader, char* piece, std::size_t size);

// True when the pieces read so far are the file's whole text: its end was reached, and
// no read failed. Call once ReadListPiece has returned false.
bool ListFileReadWhole(ListFileReader* reader);

// True when the list was asked to stop while its bytes were read: the pieces stopped
// short of the text's end.
bool ListFileReadStopped(ListFileReader* reader);

// True when the file had no mark and could be read as UTF-8 or as ANSI: *utf8 tells
// which way the rule read it.
bool ListFileEncodingChosen(ListFileReader* reader, bool* utf8);

void CloseListFile(ListFileReader* reader);
