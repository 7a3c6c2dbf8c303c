// The stream every fixed message is written to. Written on the worker thread only.
#include "console/ConsoleOutput.h"

static std::FILE* outputStream = nullptr;

void SetConsoleOutput(std::FILE* stream)
{
    outputStream = stream;
}

void ConsolePrint(const char* text)
{
    std::fputs(text, outputStream != nullptr ? outputStream : stdout);
}
