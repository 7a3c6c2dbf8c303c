// UTF-8 as Unicode defines it, one byte at a time: shared by the check that tells a
// UTF-8 list file without a byte order mark and by the reading of UTF-8 files.
#pragma once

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
