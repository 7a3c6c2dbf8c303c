// "!load1" .. "!load10": each announces itself and replays its file.
#include "lists/CommandListRows.h"

#include "console/ConsoleOutput.h"
#include "lists/CommandLists.h"

static const char* const LoadingTexts[CommandListRowCount] = {
    "Loading Custom Dvar 1 List!\n", "Loading Custom Dvar 2 List!\n",
    "Loading Custom Dvar 3 List!\n", "Loading Custom Dvar 4 List!\n",
    "Loading Custom Dvar 5 List!\n", "Loading Custom Dvar 6 List!\n",
    "Loading Custom Dvar 7 List!\n", "Loading Custom Dvar 8 List!\n",
    "Loading Custom Dvar 9 List!\n", "Loading Custom Dvar 10 List!\n",
};

// The argument is the file's number, 1 to 10.
static void ReplayList(int number)
{
    ConsolePrint(LoadingTexts[number - 1]);
    LoadCommandList(CommandListFileNames[number - 1]);
}

const CommandRow CommandListRows[CommandListRowCount] = {
    {"!load1", ReplayList, 1}, {"!load2", ReplayList, 2}, {"!load3", ReplayList, 3},
    {"!load4", ReplayList, 4}, {"!load5", ReplayList, 5}, {"!load6", ReplayList, 6},
    {"!load7", ReplayList, 7}, {"!load8", ReplayList, 8}, {"!load9", ReplayList, 9},
    {"!load10", ReplayList, 10},
};
