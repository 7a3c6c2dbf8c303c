// The worker's console, its streams, and the list files, made on the worker before it
// reads or prints. Not in the entry point: opening a console starts the console host
// process and waits for its window, all of which would run under the loader lock and
// stall the game.
#include "attach/ConsoleBinding.h"
#include "console/ConsolePlatform.h"
#include "lists/CommandLists.h"

static std::FILE* consoleInput = nullptr;
static std::FILE* consoleOutput = nullptr;

void OpenWorkerConsole()
{
    OpenConsoleWindow("Corvel's Console", &consoleInput, &consoleOutput);
    EnsureCommandListFiles();
}

// Without a stream of its own the loop gets the null device, never the standard
// streams: in a game that shares the run-time those are the game's.
std::FILE* ConsoleInputStream()
{
    if (consoleInput == nullptr)
        consoleInput = std::fopen("NUL", "r");
    return consoleInput;
}

std::FILE* ConsoleOutputStream()
{
    if (consoleOutput == nullptr)
        consoleOutput = std::fopen("NUL", "w");
    return consoleOutput;
}
