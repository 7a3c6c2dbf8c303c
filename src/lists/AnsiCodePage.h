// The game's ANSI code page: the 8-bit text a game of this generation takes, into which
// the characters of a Unicode list file are converted, and whose double-byte characters
// a piece of a list line must keep whole. One twin per platform.
#pragma once

// The most bytes one character takes in any ANSI code page Windows offers (4 with
// UTF-8 as the system's code page).
const unsigned AnsiCharacterMaxBytes = 4;

// Writes the character (a Unicode scalar value) as the system's ANSI code page has it
// and returns how many bytes that took, 1 to AnsiCharacterMaxBytes. ASCII is itself in
// every ANSI code page. A character the code page lacks becomes the code page's default
// character, '?'.
unsigned CharacterToAnsi(unsigned long character, char* bytes);

// True when the ANSI code page is a double-byte one (932, 936, 949, 950): a character
// there is one byte or a lead byte and a trail byte.
bool AnsiCodePageIsDoubleByte();

// True when the byte value begins a two-byte character in the ANSI code page; never in a
// single-byte code page.
bool IsAnsiLeadByte(unsigned char value);
