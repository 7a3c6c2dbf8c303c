// Every fixed text of the console, each with the function that prints it, and the one
// formatter of the texts that name a list file.
#include "console/ConsoleTexts.h"

#include "console/ConsoleOutput.h"

#include <cstdarg>
#include <cstdio>

static const char* const BannerLines[] = {
    "Corvel's External Console For MW3\n",
    "Please Input the Desired Dvar and it's value.\n",
    "Example: g_speed 600 - <dvar dvarvalue>.\n",
    "Use !sp for single player and !mp for multiplayer.\n",
    "Current Mode is set to Single Player by default.\n",
    "Use !help for a list of all available commands.\n",
    "After Inputing the desired dvar press ENTER!\n",
    "||||||||/////| - Credits - |/////||||||||\n",
    "|||||||///| - Tasko: Coding - |///|||||||\n",
    "|||||||///| - Author Corvel - |///|||||||\n",
    "||||||||/////| - Credits - |/////||||||||\n",
};

static const char* const ModeChangedTexts[] = {
    "Type changed to Single Player!\n",
    "Type changed to Multiplayer!\n",
    "Type changed to Four Delta One!\n",
};

static const char* const HelpLines[] = {
    "!sp - changes to single player mode.\n",
    "!mp - changes to multi player mode.\n",
    "!4d1 - changes to Four Delta One mode.\n",
    "!load1 - loads custom dvar list located in CustomDvars1.txt.\n",
    "!load2 - loads custom dvar list located in CustomDvars2.txt.\n",
    "!load3 - loads custom dvar list located in CustomDvars3.txt.\n",
    "!load4 - loads custom dvar list located in CustomDvars4.txt.\n",
    "!load5 - loads custom dvar list located in CustomDvars5.txt.\n",
    "!load6 - loads custom dvar list located in CustomDvars6.txt.\n",
    "!load7 - loads custom dvar list located in CustomDvars7.txt.\n",
    "!load8 - loads custom dvar list located in CustomDvars8.txt.\n",
    "!load9 - loads custom dvar list located in CustomDvars9.txt.\n",
    "!load10 - loads custom dvar list located in CustomDvars10.txt.\n",
    "!about - shows credits and information about the tool.\n",
};

void PrintBanner()
{
    for (const char* line : BannerLines)
        ConsolePrint(line);
}

void PrintHelp()
{
    for (const char* line : HelpLines)
        ConsolePrint(line);
}

void PrintCommandProcessed()
{
    ConsolePrint("Command processed sucefully!\n");
}

void PrintCommandNotSent()
{
    ConsolePrint("Not sent: the game's command entry was not found.\n");
}

void PrintModeChanged(HostMode mode)
{
    ConsolePrint(ModeChangedTexts[mode]);
}

void PrintCredits()
{
    ConsolePrint("Credits: Tasko, Author: Corvel, Mirrowen!\n");
}

// Without the entry the acknowledgement after every line would be a lie by silence.
void PrintEntryNotFound()
{
    ConsolePrint("The game's command entry was not found: single player and multiplayer commands will not reach the game.\n");
}

// Shown only when the window's close button really is gone, so the player knows why.
void PrintCloseDisabled()
{
    ConsolePrint("Closing this window would end the game, so it cannot be closed: minimise it to hide it.\n");
}

// Under Wine the window's close cannot be taken away; where the console is the game's
// (no keeper could start), its close ends the game, and the player must know before.
void PrintCloseEndsGame()
{
    ConsolePrint("Closing this window ends the game too: minimise it to hide it.\n");
}

void PrintFourDeltaOneNotCode()
{
    ConsolePrint("Nothing is mapped as code at the Four Delta One entry address 0x004C1030 in this game: "
                 "commands in this mode are not sent (!4d1 is only for the Four Delta One variant).\n");
}

// Four buffers taken in turn, so a few formatted texts can be held at once without
// any allocation.
static char formatBuffers[4][4096];
static unsigned formatSlot = 0;

const char* FormatRotating(const char* format, ...)
{
    char* buffer = formatBuffers[formatSlot];
    formatSlot = (formatSlot + 1) % 4;

    std::va_list arguments;
    va_start(arguments, format);
    // vsnprintf stops at the buffer's end and always terminates the text.
    const int written = std::vsnprintf(buffer, sizeof formatBuffers[0], format, arguments);
    va_end(arguments);
    if (written < 0)
        buffer[0] = '\0';
    return buffer;
}

static const char* const ListLoadingTexts[10] = {
    "Loading Custom Dvar 1 List!\n", "Loading Custom Dvar 2 List!\n",
    "Loading Custom Dvar 3 List!\n", "Loading Custom Dvar 4 List!\n",
    "Loading Custom Dvar 5 List!\n", "Loading Custom Dvar 6 List!\n",
    "Loading Custom Dvar 7 List!\n", "Loading Custom Dvar 8 List!\n",
    "Loading Custom Dvar 9 List!\n", "Loading Custom Dvar 10 List!\n",
};

void PrintListLoading(int number)
{
    ConsolePrint(ListLoadingTexts[number - 1]);
}

void PrintListFinished(const char* path)
{
    ConsolePrint(FormatRotating("Finished Loading %s!\n", path));
}

void PrintListNotReadWhole(const char* path)
{
    ConsolePrint(FormatRotating("Could not read all of %s!\n", path));
}

// One line for the whole list: a line per list line would only repeat it.
void PrintListNotSent(const char* path)
{
    ConsolePrint(FormatRotating("Not sent: %s (the game's command entry was not found).\n", path));
}

// One line, once per long wait: the list is not lost, only held, and the player knows
// how to end the wait. A game that runs no frames may be loading a map or hung, and
// the module cannot tell which, so the line says both.
void PrintWaitingForGame()
{
    ConsolePrint("The game is loading or not answering: the list waits for it (Ctrl+C stops it).\n");
}

// Once per replay, before its lines: a player whose file arrives garbled knows what was
// guessed and how to make it certain.
void PrintListEncodingChosen(const char* path, bool utf8)
{
    ConsolePrint(FormatRotating(
        "%s could be UTF-8 or ANSI text: it was read as %s (a file saved with a mark is never guessed).\n",
        path, utf8 ? "UTF-8" : "ANSI"));
}

// No "Finished" line: the list did not arrive whole, and the count says how far it got.
void PrintListStopped(const char* path, unsigned long linesSent)
{
    if (linesSent == 1)
        ConsolePrint(FormatRotating("Stopped loading %s: 1 line was sent, the rest were not.\n", path));
    else
        ConsolePrint(FormatRotating("Stopped loading %s: %lu lines were sent, the rest were not.\n",
                                    path, linesSent));
}
