// UTF-16's surrogate pairs: how a character beyond the first plane is two code units.
// Shared by the reading of UTF-16 list files and of lines typed into the console.
#pragma once

inline bool IsHighSurrogate(unsigned long unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

inline bool IsLowSurrogate(unsigned long unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The character a high and a low surrogate stand for together.
inline unsigned long CharacterFromSurrogates(unsigned long high, unsigned long low)
{
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}
