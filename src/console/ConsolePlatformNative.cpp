// The console loop's platform needs on the native build, where the loop runs on the
// standard streams as they are.
#include "console/ConsolePlatform.h"

#include <cstdlib>
#include <unistd.h>

// Natively the loop runs on the standard streams; there is no console to bind.
void BindConsoleStreams()
{
}

std::FILE* ConsoleInputStream()
{
    return stdin;
}

std::FILE* ConsoleOutputStream()
{
    return stdout;
}

bool InputIsInteractiveConsole(std::FILE* stream)
{
    return isatty(fileno(stream)) != 0;
}

// A terminal gives the bytes as typed. Its end of input (Ctrl+D) leaves nothing behind
// but the stream's own flags, which are cleared so that the next read asks it again;
// a last line without a line feed still counts.
bool ReadConsoleLine(std::FILE* input, std::string* line)
{
    char* text = nullptr;
    std::size_t capacity = 0;
    const ssize_t got = getline(&text, &capacity, input);
    if (got > 0)
        line->assign(text, static_cast<std::size_t>(got) - (text[got - 1] == '\n' ? 1 : 0));
    std::free(text);
    if (got <= 0)
        std::clearerr(input);
    return got > 0;
}

// A terminal's window is the terminal's own business.
bool DisableConsoleClose()
{
    return false;
}

bool ConsoleCloseEndsGame()
{
    return false;
}
