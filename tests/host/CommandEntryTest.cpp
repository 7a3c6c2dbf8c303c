// Host submission against the fake game: the scan for the entry, routing by mode,
// and the cases where there is nothing to call.
#include "host/CommandEntry.h"

#include "support/ConsoleRun.h"
#include "support/GameFixture.h"
#include "support/ProtectedPages.h"

#include <cstring>

namespace {

using Strings = std::vector<std::string>;

class CommandEntryTest : public GameFixture {};

TEST_F(CommandEntryTest, ResolveFindsTheEntryInsideTheScanRange)
{
    ResolveCommandEntry();
    EXPECT_EQ(ScannedCommandEntry(), FakeScannedEntryAddress);
}

TEST_F(CommandEntryTest, ResolvePassesOverACopyOfTheSignatureInDataBelowTheEntry)
{
    RemoveFakeEntries();
    // A readable, non-executable copy lower in the range, as in a module's .rodata.
    ASSERT_TRUE(PlantScannedEntry(0x00500000));
    ASSERT_TRUE(ProtectTestPage(reinterpret_cast<unsigned char*>(0x00500000), 0, PROT_READ));
    ASSERT_TRUE(PlantScannedEntry(0x00700000));
    ResolveCommandEntry();
    EXPECT_EQ(ScannedCommandEntry(), 0x00700000u);
}

// Another copy of the module in the game, its data left executable by a lazy injector:
// the signature as the module stores it, with zeros for the call's displacement.
TEST_F(CommandEntryTest, ResolvePassesOverExecutableCopiesOfTheModulesOwnSignature)
{
    struct Case {
        bool entryAbove;
        std::uintptr_t expected;
    };
    for (const Case& c : {Case{true, FakeScannedEntryAddress}, Case{false, 0}}) {
        RemoveFakeEntries();
        const std::uintptr_t copyAt = 0x00500000;
        unsigned char* page = MapTestPagesAt(copyAt, 1);
        ASSERT_EQ(page, reinterpret_cast<unsigned char*>(copyAt));
        std::memcpy(page, CommandEntrySignature, sizeof CommandEntrySignature);
        ASSERT_TRUE(ProtectTestPage(page, 0, PROT_READ | PROT_EXEC));
        if (c.entryAbove) {
            ASSERT_TRUE(PlantScannedEntry());
        }
        ResolveCommandEntry();
        EXPECT_EQ(ScannedCommandEntry(), c.expected) << "entry above the copy: " << c.entryAbove;
        UnmapTestPages(page, 1);
    }
}

TEST_F(CommandEntryTest, EachModeReachesItsEntryAndSpGoesBack)
{
    ResolveCommandEntry();
    struct Step {
        HostMode mode;
        const char* entry;
    };
    const Step steps[] = {{SinglePlayer, "scanned"},
                          {Multiplayer, "scanned"},
                          {FourDeltaOne, "fourdeltaone"},
                          {SinglePlayer, "scanned"}};
    Strings expected;
    for (const Step& step : steps) {
        SetHostMode(step.mode);
        SubmitCommandText("g_speed 600");
        expected.push_back(std::string(step.entry) + ":g_speed 600");
    }
    EXPECT_EQ(Received(), expected);
}

TEST_F(CommandEntryTest, EmptyTextIsNeverSent)
{
    ResolveCommandEntry();
    for (HostMode mode : {SinglePlayer, Multiplayer, FourDeltaOne}) {
        SetHostMode(mode);
        SubmitCommandText("");
    }
    EXPECT_TRUE(entryCalls.empty());
}

// Without the entry a line is kept back and the player told so in place of the
// acknowledgement, in both modes that use it, an empty line too; the Four Delta One
// way, which has an entry of its own, still sends and acknowledges.
TEST_F(CommandEntryTest, WithoutTheSignatureLinesAreNotSentAndSaySoNotProcessed)
{
    RemoveFakeEntries();
    ASSERT_TRUE(PlantFourDeltaOneEntry());
    const std::string printed = RunConsole("g_speed 600\n!mp\ncg_fov 90\n\n!4d1\nname x\n");
    EXPECT_EQ(ScannedCommandEntry(), 0u);
    EXPECT_EQ(Received(), Strings({"fourdeltaone:name x"}));
    const std::string notice = "The game's command entry was not found: single player and "
                               "multiplayer commands will not reach the game.\n";
    const std::string notSent = "Not sent: the game's command entry was not found.\n";
    const std::string after = notice + notSent + "Type changed to Multiplayer!\n" + notSent +
                              notSent + "Type changed to Four Delta One!\n" +
                              "Command processed sucefully!\n";
    ASSERT_GE(printed.size(), after.size());
    EXPECT_EQ(printed.substr(printed.size() - after.size()), after) << printed;
}

TEST_F(CommandEntryTest, WithTheSignatureEveryModeReachesTheGame)
{
    ResolveCommandEntry();
    for (HostMode mode : {SinglePlayer, Multiplayer, FourDeltaOne}) {
        SetHostMode(mode);
        EXPECT_TRUE(CommandTextReachesGame()) << mode;
    }
    RemoveFakeEntries();
    ResolveCommandEntry();
    for (HostMode mode : {SinglePlayer, Multiplayer, FourDeltaOne}) {
        SetHostMode(mode);
        EXPECT_EQ(CommandTextReachesGame(), mode == FourDeltaOne) << mode;
    }
}

TEST_F(CommandEntryTest, FourDeltaOneWithNothingAtItsAddressSendsNothingAndSaysSoOncePerChoice)
{
    RemoveFakeEntries();
    ASSERT_TRUE(PlantScannedEntry());
    const std::string printed =
        RunConsole("!4d1\ng_speed 600\ng_gravity 100\n!sp\nname x\n!4d1\ncg_fov 90\n");
    EXPECT_EQ(Received(), Strings({"scanned:name x"}));
    const std::string told =
        "Nothing is mapped as code at the Four Delta One entry address 0x004C1030 in this game: "
        "commands in this mode are not sent (!4d1 is only for the Four Delta One variant).\n";
    const std::string ack = "Command processed sucefully!\n";
    const std::string fourDeltaOne = "Type changed to Four Delta One!\n";
    // Told at the first line of each stay in the mode, and only then.
    const std::string firstStay = fourDeltaOne + told + ack + ack;
    const std::string secondStay = fourDeltaOne + told + ack;
    EXPECT_NE(printed.find(firstStay), std::string::npos) << printed;
    EXPECT_NE(printed.find(secondStay), std::string::npos) << printed;
    std::size_t count = 0;
    for (std::size_t at = printed.find(told); at != std::string::npos; at = printed.find(told, at + 1))
        ++count;
    EXPECT_EQ(count, 2u) << printed;
}

}  // namespace
