// How a list file's text is stored: told by the byte order mark that editors such as
// Notepad write at its start, or, with none, by whether the bytes read as UTF-8 text
// of the kind the ANSI code page's players write.
#pragma once

#include "lists/ListFileBytes.h"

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
