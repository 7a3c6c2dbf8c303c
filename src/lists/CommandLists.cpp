// Replay and creation of the command list files.
#include "lists/CommandLists.h"

#include "console/ConsoleOutput.h"
#include "host/CommandEntry.h"
#include "lists/FormatRotating.h"
#include "lists/ListFileEncoding.h"
#include "lists/Utf16ListText.h"

#include <cstdio>

const char* const CommandListFileNames[10] = {
    "CustomDvars1.txt", "CustomDvars2.txt", "CustomDvars3.txt", "CustomDvars4.txt",
    "CustomDvars5.txt", "CustomDvars6.txt", "CustomDvars7.txt", "CustomDvars8.txt",
    "CustomDvars9.txt", "CustomDvars10.txt",
};

void LoadCommandList(const char* path)
{
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return;

    // fgets with 512 bytes takes at most 511 and keeps the line feed, so a long line
    // arrives in several pieces and only the last carries the line break. A NUL byte
    // in the file ends its piece's text early: the game's entry takes C strings, so
    // that is all of the piece it could ever be given.
    char line[512];
    const ListFileEncoding encoding = SkipByteOrderMark(file);
    if (encoding == EightBitText) {
        while (std::fgets(line, sizeof line, file) != nullptr)
            SubmitCommandText(line);
    } else {
        // Sent as bytes, UTF-16 text would reach the game as one or two letters per
        // command; its characters go over as the same text saved as UTF-8 would.
        file = std::freopen(path, "rb", file);
        if (file == nullptr)
            return;
        if (std::fseek(file, 2, SEEK_SET) == 0) {
            Utf16ListText text;
            StartUtf16ListText(&text, file, encoding == Utf16BigEndian);
            while (ReadUtf16Piece(&text, line, sizeof line))
                SubmitCommandText(line);
        }
    }

    std::fclose(file);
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
