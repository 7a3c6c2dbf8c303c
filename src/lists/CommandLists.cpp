// Replay and creation of the command list files.
#include "lists/CommandLists.h"

#include "console/ConsoleOutput.h"
#include "host/CommandEntry.h"
#include "lists/FormatRotating.h"
#include "lists/GameFramePace.h"
#include "lists/ListFileReader.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

const char* const CommandListFileNames[10] = {
    "CustomDvars1.txt", "CustomDvars2.txt", "CustomDvars3.txt", "CustomDvars4.txt",
    "CustomDvars5.txt", "CustomDvars6.txt", "CustomDvars7.txt", "CustomDvars8.txt",
    "CustomDvars9.txt", "CustomDvars10.txt",
};

// An engine's command entry only appends the text to a command buffer of fixed size,
// which its main loop runs once a frame, and drops whatever does not fit; sent in one
// burst, a long list would lose its tail while the console reports it done. So a list
// is sent in chunks of at most ListBytesPerFrame, with a wait for a game frame
// (WaitForGameFrame) between two chunks. The smallest buffer assumed is the lineage's
// classic 16 KiB. Since the text sent just before a frame's wait and the text sent just
// after it can both still be in the buffer when the frame runs it, two chunks may meet
// there: 4 KiB leaves half the buffer for the game's own commands (its configs, binds
// and server texts). Each text is counted with one byte more, for the separator an
// engine keeps between two commands. The count runs on from one list to the next, so
// lists replayed back to back are paced as one. A list of 1,000 short lines (about 15
// KB) is four chunks: a few frames.
static const std::size_t ListBytesPerFrame = 4096;
static std::size_t bytesSinceFrame = 0;

static void SubmitListPiece(const char* piece)
{
    const std::size_t bytes = std::strlen(piece) + 1;
    if (bytesSinceFrame + bytes > ListBytesPerFrame) {
        WaitForGameFrame();
        bytesSinceFrame = 0;
    }
    bytesSinceFrame += bytes;
    SubmitCommandText(piece);
}

void LoadCommandList(const char* path)
{
    ListFileReader reader;
    if (!OpenListFile(&reader, path))
        return;

    char line[512];
    while (ReadListPiece(&reader, line, sizeof line))
        SubmitListPiece(line);

    // A read error is no end of the file: what followed was never sent.
    const bool whole = ListFileReadWhole(&reader);
    CloseListFile(&reader);
    if (!whole) {
        ConsolePrint(FormatRotating("Could not read all of %s!\n", path));
        return;
    }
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
