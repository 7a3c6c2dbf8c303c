// The console loop's platform needs on the native build, where the loop runs on the
// standard streams as they are.
#include "console/ConsolePlatform.h"

#include <unistd.h>

// Natively the loop runs on the streams it is given; there is no console to open.
void OpenWorkerConsole()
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

// A terminal's end of input leaves nothing behind but the stream's own flags.
void ResumeConsoleInput(std::FILE* stream)
{
    std::clearerr(stream);
}

// A terminal's window is the terminal's own business.
bool DisableConsoleClose()
{
    return false;
}
