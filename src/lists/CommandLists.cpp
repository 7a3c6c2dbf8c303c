// Replay and creation of the command list files.
#include "lists/CommandLists.h"

#include "console/ConsoleOutput.h"
#include "host/CommandEntry.h"
#include "lists/FormatRotating.h"
#include "lists/ListFileReader.h"

#include <cstdio>

const char* const CommandListFileNames[10] = {
    "CustomDvars1.txt", "CustomDvars2.txt", "CustomDvars3.txt", "CustomDvars4.txt",
    "CustomDvars5.txt", "CustomDvars6.txt", "CustomDvars7.txt", "CustomDvars8.txt",
    "CustomDvars9.txt", "CustomDvars10.txt",
};

void LoadCommandList(const char* path)
{
    ListFileReader reader;
    if (!OpenListFile(&reader, path))
        return;

    char line[512];
    while (ReadListPiece(&reader, line, sizeof line))
        SubmitCommandText(line);

    CloseListFile(&reader);
    ConsolePrint(FormatRotating("Finished Loading %s!\n", path));
}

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
