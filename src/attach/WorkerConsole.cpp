// The worker's console and list files, made on the worker before it reads or prints.
// Not in the entry point: opening a console starts the console host process and waits
// for its window, all of which would run under the loader lock and stall the game.
#include "attach/ConsoleBinding.h"
#include "console/ConsolePlatform.h"
#include "lists/CommandLists.h"

void OpenWorkerConsole()
{
    OpenConsoleWindow("Corvel's Console");
    EnsureCommandListFiles();
}
