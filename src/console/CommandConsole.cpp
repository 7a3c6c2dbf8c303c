// The command loop: every typed line is either a built-in command or a command text
// for the game.
#include "console/CommandConsole.h"

#include "console/CommandTable.h"
#include "console/ConsoleOutput.h"
#include "console/ConsolePlatform.h"
#include "console/ConsoleTexts.h"
#include "host/CommandEntry.h"
#include "lists/CommandLists.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

// A pipe's or a file's next line, up to and not including the line feed, which is
// dropped: its bytes as they are. False when the input had nothing more to give; a
// last line without a line feed still counts.
static bool ReadStreamLine(std::FILE* input, std::string* line)
{
    line->clear();
    for (;;) {
        const int c = std::getc(input);
        if (c == EOF)
            return !line->empty() && !std::ferror(input);
        if (c == '\n')
            return true;
        line->push_back(static_cast<char>(c));
    }
}

// The game may keep the pointer no longer than the call, so each line goes over in a
// copy of its own that lives exactly that long. A line no entry would take is kept
// back, and the player told so rather than that it was processed.
static void SubmitTypedLine(const std::string& line)
{
    if (!CommandTextReachesGame()) {
        PrintCommandNotSent();
        return;
    }
    char* copy = static_cast<char*>(std::malloc(line.size() + 1));
    if (copy != nullptr) {
        std::memcpy(copy, line.data(), line.size());
        copy[line.size()] = '\0';
        SubmitCommandText(copy);
        std::free(copy);
    }
    PrintCommandProcessed();
}

void RunCommandConsole(std::FILE* input, std::FILE* output)
{
    SetConsoleOutput(output);
    // Before the scan, which may take a while: the window is open meanwhile.
    const bool closeDisabled = DisableConsoleClose();
    BuildCommandTable();
    ResolveCommandEntry();
    PrintBanner();
    if (ScannedCommandEntry() == 0)
        PrintEntryNotFound();
    if (closeDisabled)
        PrintCloseDisabled();
    else if (ConsoleCloseEndsGame())
        PrintCloseEndsGame();

    std::string line;
    for (;;) {
        const bool read = InputIsInteractiveConsole(input) ? ReadConsoleLine(input, &line)
                                                           : ReadStreamLine(input, &line);
        if (!read) {
            // A pipe or file that has ended will give nothing more. A console's
            // end-of-input key is only a keystroke: keep listening, but pause so a
            // console that keeps reporting the end cannot make this spin.
            if (!InputIsInteractiveConsole(input))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            continue;
        }
        const CommandRow* row = FindCommandRow(line.data(), line.size());
        if (row != nullptr)
            row->action(row->argument);
        else
            SubmitTypedLine(line);
    }
}

unsigned long WORKER_CALL CommandConsoleThread(void*)
{
    BindConsoleStreams();
    // Once the console is there and before the banner: a player who reads it finds the
    // ten list files in the game's folder.
    EnsureCommandListFiles();
    RunCommandConsole(ConsoleInputStream(), ConsoleOutputStream());
    return 0;
}
