// The command table: the mode rows, the list rows and the two informational rows,
// tested in that order against the whole typed line.
#include "console/CommandTable.h"

#include "console/ConsoleTexts.h"
#include "host/HostMode.h"
#include "lists/CommandLists.h"

#include <cstring>
#include <iterator>

static void ChangeMode(int mode)
{
    SetHostMode(static_cast<HostMode>(mode));
    PrintModeChanged(static_cast<HostMode>(mode));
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

static const std::size_t RowCapacity =
    std::size(ModeRows) + std::size(CommandListRows) + std::size(InfoRows);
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
    AddRows(ModeRows, std::size(ModeRows));
    AddRows(CommandListRows, std::size(CommandListRows));
    AddRows(InfoRows, std::size(InfoRows));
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
