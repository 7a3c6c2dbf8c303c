// Four buffers taken in turn, so a few formatted texts can be held at once without
// any allocation.
#include "lists/FormatRotating.h"

#include <cstdarg>
#include <cstdio>

static char buffers[4][4096];
static unsigned slot = 0;

const char* FormatRotating(const char* format, ...)
{
    char* buffer = buffers[slot];
    slot = (slot + 1) % 4;

    std::va_list arguments;
    va_start(arguments, format);
    // vsnprintf stops at the buffer's end and always terminates the text.
    const int written = std::vsnprintf(buffer, sizeof buffers[0], format, arguments);
    va_end(arguments);
    if (written < 0)
        buffer[0] = '\0';
    return buffer;
}
