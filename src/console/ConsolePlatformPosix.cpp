// The console loop's platform needs on the native build, where there is no attach
// handler to wait for.
#include "console/ConsolePlatform.h"

#include <unistd.h>

void WaitForAttachHandler()
{
}

bool InputIsInteractiveConsole(std::FILE* stream)
{
    return isatty(fileno(stream)) != 0;
}
