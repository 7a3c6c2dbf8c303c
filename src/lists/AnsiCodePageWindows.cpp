// A character of a Unicode list file in the system's ANSI code page (GetACP), by
// Windows' own conversion, so it is the text the game's own console would give; and
// that code page's lead bytes, by Windows' own table of it.
#include "lists/ListFileText.h"

#include <windows.h>

unsigned CharacterBeyondAsciiToAnsi(unsigned long character, char* bytes)
{
    wchar_t units[2];
    const unsigned unitCount = CharacterToUtf16(character, units);
    // No best fit: it would send another letter in the character's place (alpha as
    // "a", l-stroke as "l"), a command that silently says something else; the default
    // character shows that this one did not make it. UTF-8 as the system's code page
    // takes no flags, and loses nothing.
    const DWORD flags = GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const int written = WideCharToMultiByte(CP_ACP, flags, units, static_cast<int>(unitCount), bytes,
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
