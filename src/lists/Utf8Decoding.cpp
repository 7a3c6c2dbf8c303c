// The UTF-8 rules, with the bounds on each lead byte's second byte that rule out
// overlong forms, surrogates and characters beyond U+10FFFF.
#include "lists/Utf8Decoding.h"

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
