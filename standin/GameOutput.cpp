// The stand-in game's "[game]" lines, printed through the C run-time it may share with
// the module, so that a module which takes the run-time's streams shows in the tests.
#include "GameOutput.h"

#include <cstdarg>
#include <cstdio>

// One flushed write per line, so the order of the lines holds and the module's never
// land inside one.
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
