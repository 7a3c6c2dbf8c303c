// Lines typed into an interactive console, read as the console's own UTF-16 text and
// handed on in the system's ANSI code page, the one the game's text is in.
#include "console/ConsolePlatform.h"
#include "lists/AnsiCodePage.h"
#include "lists/Utf16Surrogates.h"

#include <windows.h>

#include <io.h>
#include <string>

// Only a descriptor known to be open is asked for its handle: the Visual Studio
// run-time ends the process on a call with one that is not.
static HANDLE StreamHandle(std::FILE* stream)
{
    const int descriptor = stream != nullptr ? _fileno(stream) : -1;
    return descriptor >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(descriptor))
                           : INVALID_HANDLE_VALUE;
}

bool InputIsInteractiveConsole(std::FILE* stream)
{
    DWORD mode;
    const HANDLE handle = StreamHandle(stream);
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// The run-time's byte reads of a console come in the console's input code page (the
// OEM one, 437 in a western system: é as 82, € lost), so the line is read as UTF-16
// and converted here, character by character by the same rule as a Unicode list file,
// so that a text reaches the game the same way typed or listed.
static void AppendInAnsiCodePage(const std::wstring& text, std::string* line)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned long character = text[i];
        if (IsHighSurrogate(character) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]))
            character = CharacterFromSurrogates(character, text[++i]);
        else if (IsHighSurrogate(character) || IsLowSurrogate(character))
            character = 0xFFFD;  // half a pair: no character, shown as the default one
        char bytes[AnsiCharacterMaxBytes];
        line->append(bytes, CharacterToAnsi(character, bytes));
    }
}

// The console edits the line (keys, history) and gives it back with its CR LF once
// Enter is pressed, in as many reads as its length needs. False with nothing read for
// the end-of-input key (Ctrl+Z at the start of the line: what the run-time would take
// for the end of the input) and when a read gives nothing, as Ctrl+C makes it; text
// typed before a Ctrl+Z is a line, and the rest of it is dropped. In a console without
// processed input (the module's under Wine) Ctrl+C is a character: the read is asked
// to end at it, and the line is dropped, as Windows drops it.
// The read ended at a Ctrl+C leaves the cursor after the dropped text: the next line
// starts below it, so what is typed next is not seen glued to it.
static void EndDroppedLine()
{
    const HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteConsoleW(screen, L"\r\n", 2, &written, nullptr);
    CloseHandle(screen);
}

bool ReadConsoleLine(std::FILE* input, std::string* line)
{
    line->clear();
    const HANDLE console = StreamHandle(input);
    std::wstring text;
    wchar_t piece[256];
    for (;;) {
        DWORD got = 0;
        CONSOLE_READCONSOLE_CONTROL endAtCtrlC = {sizeof endAtCtrlC, 0, 1u << 3, 0};
        if (!ReadConsoleW(console, piece, 256, &got, &endAtCtrlC) || got == 0)
            return false;
        text.append(piece, got);
        if (text.find(L'\x03') != std::wstring::npos) {
            EndDroppedLine();
            return false;
        }
        if (text.back() == L'\n')
            break;
    }
    const std::size_t end = text.find_first_of(L"\x1A\r\n");
    const bool endKey = text[end] == L'\x1A';
    text.resize(end);
    AppendInAnsiCodePage(text, line);
    return !endKey || !line->empty();
}
