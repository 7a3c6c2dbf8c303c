// The stand-in game's "[game]" lines, printed through the C run-time it may share with
// the module, so that a module which takes the run-time's streams shows in the tests.
#include "GameOutput.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <io.h>

// One write per line, so the order of the lines holds and the module's never land
// inside one. On a console the run-time hands a line to the console a character at a
// time (Wine's, in a terminal), and the module's lines then land inside the game's: so
// there the line goes to the console in one call, on the handle behind the run-time's
// stream (still the stream's, should a module take it over).
static bool WriteToConsoleWhole(std::FILE* stream, const char* text, int length)
{
    const intptr_t osHandle = _get_osfhandle(_fileno(stream));
    const HANDLE handle = reinterpret_cast<HANDLE>(osHandle);
    DWORD mode = 0;
    if (osHandle == -1 || !GetConsoleMode(handle, &mode))
        return false;
    std::fflush(stream);
    DWORD written = 0;
    return WriteConsoleA(handle, text, static_cast<DWORD>(length), &written, nullptr) != 0;
}

static void SayTo(std::FILE* stream, const char* format, va_list arguments)
{
    char text[1024] = "[game] ";
    const int prefix = 7;
    int length = std::vsnprintf(text + prefix, sizeof text - prefix - 1, format, arguments);
    if (length < 0)
        return;
    if (length > static_cast<int>(sizeof text) - prefix - 2)
        length = static_cast<int>(sizeof text) - prefix - 2;
    length += prefix;
    text[length++] = '\n';
    text[length] = '\0';
    if (WriteToConsoleWhole(stream, text, length))
        return;
    std::fputs(text, stream);
    std::fflush(stream);
}

void Say(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    SayTo(stdout, format, arguments);
    va_end(arguments);
}

void SayError(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    SayTo(stderr, format, arguments);
    va_end(arguments);
}
