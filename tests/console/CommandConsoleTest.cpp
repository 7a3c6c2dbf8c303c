// The command loop end to end on streams: banner, built-in commands, what goes to the
// game, and the end of input.
#include "console/CommandConsole.h"

#include "support/ConsoleRun.h"
#include "support/GameFixture.h"

namespace {

using Strings = std::vector<std::string>;

const std::string Banner =
    "Corvel's External Console For MW3\n"
    "Please Input the Desired Dvar and it's value.\n"
    "Example: g_speed 600 - <dvar dvarvalue>.\n"
    "Use !sp for single player and !mp for multiplayer.\n"
    "Current Mode is set to Single Player by default.\n"
    "Use !help for a list of all available commands.\n"
    "After Inputing the desired dvar press ENTER!\n"
    "||||||||/////| - Credits - |/////||||||||\n"
    "|||||||///| - Tasko: Coding - |///|||||||\n"
    "|||||||///| - Author Corvel - |///|||||||\n"
    "||||||||/////| - Credits - |/////||||||||\n";

const std::string Ack = "Command processed sucefully!\n";

class CommandConsoleTest : public GameFixture {};

TEST_F(CommandConsoleTest, BannerIsPrintedOnceBeforeAnything)
{
    EXPECT_EQ(RunConsole(""), Banner);
    EXPECT_EQ(RunConsole("g_speed 600\n"), Banner + Ack);
}

TEST_F(CommandConsoleTest, HelpPrintsItsFourteenLinesAndChangesNothing)
{
    const std::string help =
        "!sp - changes to single player mode.\n"
        "!mp - changes to multi player mode.\n"
        "!4d1 - changes to Four Delta One mode.\n"
        "!load1 - loads custom dvar list located in CustomDvars1.txt.\n"
        "!load2 - loads custom dvar list located in CustomDvars2.txt.\n"
        "!load3 - loads custom dvar list located in CustomDvars3.txt.\n"
        "!load4 - loads custom dvar list located in CustomDvars4.txt.\n"
        "!load5 - loads custom dvar list located in CustomDvars5.txt.\n"
        "!load6 - loads custom dvar list located in CustomDvars6.txt.\n"
        "!load7 - loads custom dvar list located in CustomDvars7.txt.\n"
        "!load8 - loads custom dvar list located in CustomDvars8.txt.\n"
        "!load9 - loads custom dvar list located in CustomDvars9.txt.\n"
        "!load10 - loads custom dvar list located in CustomDvars10.txt.\n"
        "!about - shows credits and information about the tool.\n";
    EXPECT_EQ(RunConsole("!help\nx\n"), Banner + help + Ack);
    EXPECT_EQ(Received(), Strings({"scanned:x"}));
}

TEST_F(CommandConsoleTest, AboutPrintsTheCredits)
{
    EXPECT_EQ(RunConsole("!about\n"), Banner + "Credits: Tasko, Author: Corvel, Mirrowen!\n");
    EXPECT_TRUE(entryCalls.empty());
}

TEST_F(CommandConsoleTest, ModeCommandsSwitchAndTheModeStaysUntilTheNext)
{
    const std::string printed = RunConsole("a\n!mp\nb\nc\n!4d1\nd\ne\n!sp\nf\n");
    EXPECT_EQ(printed, Banner + Ack + "Type changed to Multiplayer!\n" + Ack + Ack +
                           "Type changed to Four Delta One!\n" + Ack + Ack +
                           "Type changed to Single Player!\n" + Ack);
    EXPECT_EQ(Received(), Strings({"scanned:a", "scanned:b", "scanned:c", "fourdeltaone:d",
                                   "fourdeltaone:e", "scanned:f"}));
}

TEST_F(CommandConsoleTest, NearMissesOfCommandWordsGoToTheGameAsTyped)
{
    const Strings lines = {"!SP",   " !sp",   "!sp ",    "!Help",  "!load", "!load0",
                           "!load11", "!load01", "!load 1", "!about!", "sp",   "!4D1"};
    std::string input;
    Strings expected;
    for (const std::string& line : lines) {
        input += line + "\n";
        expected.push_back("scanned:" + line);
    }
    std::string acks;
    for (std::size_t i = 0; i < lines.size(); ++i)
        acks += Ack;
    EXPECT_EQ(RunConsole(input), Banner + acks);
    EXPECT_EQ(Received(), expected);
}

TEST_F(CommandConsoleTest, EmptyLineSendsNothingButIsAcknowledged)
{
    EXPECT_EQ(RunConsole("\n\n"), Banner + Ack + Ack);
    EXPECT_TRUE(entryCalls.empty());
}

TEST_F(CommandConsoleTest, VeryLongLineIsSubmittedWhole)
{
    std::string line = "say ";
    while (line.size() < 6000)
        line += "0123456789";
    RunConsole(line + "\n");
    EXPECT_EQ(Received(), Strings({"scanned:" + line}));
}

TEST_F(CommandConsoleTest, EndOfInputEndsTheLoopWithoutInventingLines)
{
    // The last line has no line break; it still counts, and nothing follows it.
    EXPECT_EQ(RunConsole("a\nb"), Banner + Ack + Ack);
    EXPECT_EQ(Received(), Strings({"scanned:a", "scanned:b"}));
}

}  // namespace
