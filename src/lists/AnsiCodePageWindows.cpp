// A character of a Unicode list file in the system's ANSI code page (GetACP), by
// Windows' own conversion, so it is the text the game's own console would give; and
// that code page's lead bytes, by Windows' own table of it.
#include "lists/AnsiCodePage.h"

#include <windows.h>

unsigned CharacterToAnsi(unsigned long character, char* bytes)
{
    if (character < 0x80) {
        bytes[0] = static_cast<char>(character);
        return 1;
    }
    wchar_t units[2];
    int unitCount = 1;
    if (character >= 0x10000) {
        units[0] = static_cast<wchar_t>(0xD800 + ((character - 0x10000) >> 10));
        units[1] = static_cast<wchar_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
        unitCount = 2;
    } else {
        units[0] = static_cast<wchar_t>(character);
    }
    // No best fit: it would send another letter in the character's place (alpha as
    // "a", l-stroke as "l"), a command that silently says something else; the default
    // character shows that this one did not make it. UTF-8 as the system's code page
    // takes no flags, and loses nothing.
    const DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int written = WideCharToMultiByte(CP_ACP, flags, units, unitCount, bytes,
                                            static_cast<int>(AnsiCharacterMaxBytes), nullptr,
                                            nullptr);
    if (written <= 0) {
        bytes[0] = '?';
        return 1;
    }
    return static_cast<unsigned>(written);
}

// UTF-8 as the system's code page has characters of up to four bytes but no lead
// bytes in this sense: its pieces are kept whole by the conversion itself.
bool AnsiCodePageIsDoubleByte()
{
    CPINFO info;
    return GetCPInfo(CP_ACP, &info) && info.MaxCharSize == 2;
}

bool IsAnsiLeadByte(unsigned char value)
{
    return IsDBCSLeadByteEx(GetACP(), value) != FALSE;
}
