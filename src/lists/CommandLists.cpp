// "!load1" .. "!load10" and the files they replay.
#include "lists/CommandLists.h"

#include "console/ConsoleTexts.h"
#include "lists/ListReplay.h"

#include <cstdio>

const char* const CommandListFileNames[10] = {
    "CustomDvars1.txt", "CustomDvars2.txt", "CustomDvars3.txt", "CustomDvars4.txt",
    "CustomDvars5.txt", "CustomDvars6.txt", "CustomDvars7.txt", "CustomDvars8.txt",
    "CustomDvars9.txt", "CustomDvars10.txt",
};

// The argument is the file's number, 1 to 10.
static void ReplayList(int number)
{
    PrintListLoading(number);
    LoadCommandList(CommandListFileNames[number - 1]);
}

const CommandRow CommandListRows[CommandListRowCount] = {
    {"!load1", ReplayList, 1}, {"!load2", ReplayList, 2}, {"!load3", ReplayList, 3},
    {"!load4", ReplayList, 4}, {"!load5", ReplayList, 5}, {"!load6", ReplayList, 6},
    {"!load7", ReplayList, 7}, {"!load8", ReplayList, 8}, {"!load9", ReplayList, 9},
    {"!load10", ReplayList, 10},
};

void EnsureCommandListFiles()
{
    for (const char* name : CommandListFileNames) {
        std::FILE* file = std::fopen(name, "r");
        if (file == nullptr) {
            // "a" rather than "w": should the file exist after all (present but not
            // readable, or made a moment ago), it is created if missing but never
            // emptied.
            file = std::fopen(name, "a");
        }
        if (file != nullptr)
            std::fclose(file);
    }
}
