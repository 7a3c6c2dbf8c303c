// The game's ANSI code page: the 8-bit text a game of this generation takes, into which
// the characters of a Unicode list file are converted. One twin per platform.
#pragma once

// The most bytes one character takes in any ANSI code page Windows offers (4 with
// UTF-8 as the system's code page).
const unsigned AnsiCharacterMaxBytes = 4;

// Writes the character (a Unicode scalar value) as the system's ANSI code page has it
// and returns how many bytes that took, 1 to AnsiCharacterMaxBytes. ASCII is itself in
// every ANSI code page. A character the code page lacks becomes the code page's default
// character, '?'.
unsigned CharacterToAnsi(unsigned long character, char* bytes);
