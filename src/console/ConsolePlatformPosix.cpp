// The console loop's platform needs on the native build, where there is no attach
// handler to wait for.
#include "console/ConsolePlatform.h"

#include <unistd.h>

void WaitForAttachHandler()
{
}

// Natively the loop runs on the streams it is given; there is no console to open.
void OpenWorkerConsole()
{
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
