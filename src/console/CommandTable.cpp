// The command table: the mode rows, the list rows and the two informational rows,
// tested in that order against the whole typed line.
#include "console/CommandTable.h"

#include "console/ConsoleOutput.h"
#include "console/ConsoleTexts.h"
#include "host/HostMode.h"
#include "lists/CommandListRows.h"

#include <cstring>

static const char* const ModeChangedTexts[] = {
    "Type changed to Single Player!\n",
    "Type changed to Multiplayer!\n",
    "Type changed to Four Delta One!\n",
};

static void ChangeMode(int mode)
{
    SetHostMode(static_cast<HostMode>(mode));
    ConsolePrint(ModeChangedTexts[mode]);
}

static void ShowCredits(int)
{
    PrintCredits();
}

static void ShowHelp(int)
{
    PrintHelp();
}

static const CommandRow ModeRows[] = {
    {"!sp", ChangeMode, SinglePlayer},
    {"!mp", ChangeMode, Multiplayer},
    {"!4d1", ChangeMode, FourDeltaOne},
};

static const CommandRow InfoRows[] = {
    {"!about", ShowCredits, 0},
    {"!help", ShowHelp, 0},
};

static const std::size_t RowCapacity = 3 + CommandListRowCount + 2;
static CommandRow rows[RowCapacity];
static std::size_t rowCount = 0;

static void AddRows(const CommandRow* source, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        rows[rowCount++] = source[i];
}

void BuildCommandTable()
{
    if (rowCount != 0)
        return;
    AddRows(ModeRows, 3);
    AddRows(CommandListRows, CommandListRowCount);
    AddRows(InfoRows, 2);
}

const CommandRow* FindCommandRow(const char* line, std::size_t length)
{
    for (std::size_t i = 0; i < rowCount; ++i) {
        const char* word = rows[i].word;
        if (std::strlen(word) == length && std::memcmp(word, line, length) == 0)
            return &rows[i];
    }
    return nullptr;
}
