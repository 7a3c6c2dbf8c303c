// Replaying and creating the command list files, in a temporary working directory.
#include "lists/CommandLists.h"

#include "lists/ListFileBytes.h"
#include "lists/ListFileText.h"
#include "lists/ListReplay.h"

#include "support/ConsoleRun.h"
#include "support/ListFileFixture.h"
#include "support/TempDirectory.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

namespace {

using Strings = std::vector<std::string>;

const std::string Ack = "Command processed sucefully!\n";

class CommandListsTest : public ListFileFixture {
protected:
    // What the console printed after its banner (and after the absent-entry line).
    static std::string AfterBanner(const std::string& printed)
    {
        const std::string last = "||||||||/////| - Credits - |/////||||||||\n";
        const std::size_t at = printed.rfind(last);
        return at == std::string::npos ? printed : printed.substr(at + last.size());
    }

#ifndef _WIN32
    // "!load6" of the content, written as CustomDvars6.txt, with the change made by
    // another program at the replay's first frame wait: what the console printed after
    // its banner. The file's time is set an hour back first, as a file saved earlier has
    // it, so that the change is seen however coarse the file system's clock.
    std::string ReplayChangedAtFirstFrame(const std::string& content, void (*change)());
#endif
};

TEST_F(CommandListsTest, EachPieceOfTheFileReachesTheEntryExactlyAsRead)
{
    const std::string line511(511, 'a');
    const std::string line600 = std::string(600, 'b');
    struct Case {
        const char* name;
        std::string content;
        Strings texts;
    };
    const Case cases[] = {
        {"empty file", "", {}},
        {"lines keep their line feed", "g_speed 600\ng_gravity 100\n",
         {"g_speed 600\n", "g_gravity 100\n"}},
        {"blank line", "a\n\nb\n", {"a\n", "\n", "b\n"}},
        {"last line without a line break", "a\nb", {"a\n", "b"}},
        {"600 characters", line600 + "\n", {line600.substr(0, 511), line600.substr(511) + "\n"}},
        {"exactly 511 characters", line511 + "\n", {line511, "\n"}},
        // A NUL byte ends its line, which keeps its line feed: an engine would run a
        // line cut without one as the start of the next.
        {"a NUL byte ends its line", std::string("g_speed 1\nname ab\0cd\ng_speed 3\n", 31),
         {"g_speed 1\n", "name ab\n", "g_speed 3\n"}},
        {"a line that starts with a NUL byte is blank", std::string("\0cd\nef\n", 7), {"\n", "ef\n"}},
        {"a NUL byte in a long line's first piece ends it there",
         std::string("ab\0", 3) + line600 + "\nef\n", {"ab\n", "ef\n"}},
        {"a NUL byte in a long line's last piece", line600 + std::string("\0cd\nef\n", 7),
         {line600.substr(0, 511), line600.substr(511) + "\n", "ef\n"}},
        {"a NUL byte in the last line, which has no line feed", std::string("a\nb\0c", 5),
         {"a\n", "b"}},
        {"binary bytes", std::string("\x01\xff\xfe\n\x80", 5), {"\x01\xff\xfe\n", "\x80"}},
    };
    for (const Case& c : cases) {
        entryCalls.clear();
        WriteFile("CustomDvars3.txt", c.content);
        const std::string printed = AfterBanner(RunConsole("!load3\n"));
        EXPECT_EQ(printed, "Loading Custom Dvar 3 List!\nFinished Loading CustomDvars3.txt!\n")
            << c.name;
        Strings expected;
        for (const std::string& text : c.texts)
            expected.push_back("scanned:" + text);
        EXPECT_EQ(Received(), expected) << c.name;
    }
}

TEST_F(CommandListsTest, LoadOneAndLoadTenPickFilesOneAndTen)
{
    WriteFile("CustomDvars1.txt", "one\n");
    WriteFile("CustomDvars10.txt", "ten\n");
    const std::string printed = AfterBanner(RunConsole("!load10\n!load1\n"));
    EXPECT_EQ(printed,
              "Loading Custom Dvar 10 List!\nFinished Loading CustomDvars10.txt!\n"
              "Loading Custom Dvar 1 List!\nFinished Loading CustomDvars1.txt!\n");
    EXPECT_EQ(Received(), Strings({"scanned:ten\n", "scanned:one\n"}));
}

TEST_F(CommandListsTest, ReplayGoesByTheCurrentMode)
{
    WriteFile("CustomDvars2.txt", "a\nb\n");
    RunConsole("!4d1\n!load2\n!mp\n!load2\n");
    EXPECT_EQ(Received(), Strings({"fourdeltaone:a\n", "fourdeltaone:b\n", "scanned:a\n",
                                   "scanned:b\n"}));
}

TEST_F(CommandListsTest, MissingFilePrintsOnlyTheRowsOwnLine)
{
    const std::string printed = AfterBanner(RunConsole("!load4\nx\n"));
    EXPECT_EQ(printed, "Loading Custom Dvar 4 List!\n" + Ack);
    EXPECT_EQ(Received(), Strings({"scanned:x"}));
}

// Without the entry a list says once that it went nowhere, and no "Finished"; a list
// of the Four Delta One way is sent all the same.
TEST_F(CommandListsTest, WithoutTheEntryAListSaysItWasNotSentAndSendsNothing)
{
    RemoveFakeEntries();
    ASSERT_TRUE(PlantFourDeltaOneEntry());
    WriteFile("CustomDvars3.txt", "a\nb\n");
    const std::string printed = AfterBanner(RunConsole("!load3\n!mp\n!load3\n!4d1\n!load3\n"));
    const std::string notSent =
        "Loading Custom Dvar 3 List!\nNot sent: CustomDvars3.txt (the game's command entry was not found).\n";
    const std::string notice = "The game's command entry was not found: single player and "
                               "multiplayer commands will not reach the game.\n";
    EXPECT_EQ(printed, notice + notSent + "Type changed to Multiplayer!\n" + notSent +
                           "Type changed to Four Delta One!\n" +
                           "Loading Custom Dvar 3 List!\nFinished Loading CustomDvars3.txt!\n");
    EXPECT_EQ(Received(), Strings({"fourdeltaone:a\n", "fourdeltaone:b\n"}));
}

TEST_F(CommandListsTest, ADirectoryInPlaceOfAFileSendsNothingAndTheConsoleGoesOn)
{
    std::filesystem::create_directory("CustomDvars5.txt");
    const std::string printed = AfterBanner(RunConsole("!load5\nx\n"));
    EXPECT_EQ(printed.find("Loading Custom Dvar 5 List!\n"), 0u) << printed;
    EXPECT_EQ(Received(), Strings({"scanned:x"}));
}

// A read error is no end of the file: here the platform opens a folder and fails its
// first read, as a disk or network share can fail in the middle of a file.
TEST_F(CommandListsTest, AReadErrorSaysSoAndPrintsNoFinished)
{
    std::filesystem::create_directory("CustomDvars6.txt");
    const std::string printed = AfterBanner(RunConsole("!load6\nx\n"));
    EXPECT_EQ(printed, "Loading Custom Dvar 6 List!\nCould not read all of CustomDvars6.txt!\n" +
                           Ack)
        << printed;
    EXPECT_EQ(Received(), Strings({"scanned:x"}));
}

TEST_F(CommandListsTest, LargeFileIsSentLineByLine)
{
    std::string content;
    const int lines = 200000;  // a few megabytes
    for (int i = 0; i < lines; ++i)
        content += "seta com_line" + std::to_string(i) + " 1\n";
    WriteFile("CustomDvars6.txt", content);
    RunConsole("!load6\n");
    ASSERT_EQ(entryCalls.size(), static_cast<std::size_t>(lines));
    EXPECT_EQ(entryCalls.back().text, "seta com_line199999 1\n");
}

// A file too large to hold in memory is read as it replays instead; the same text
// arrives, told as UTF-8 by a first reading through it.
TEST_F(CommandListsTest, AFileLargerThanTheMemoryLimitIsStreamedAndArrivesWhole)
{
    const std::string pad(480, 'x');
    std::string content;
    std::size_t lines = 0;
    while (content.size() <= ListFileWholeLimit) {
        content += "sv_hostname " + std::to_string(lines++) + pad + "\xC3\xA9\r\n";
    }
    WriteFile("CustomDvars6.txt", content);
    const std::string printed = AfterBanner(RunConsole("!load6\n"));
    EXPECT_EQ(printed, "Loading Custom Dvar 6 List!\nFinished Loading CustomDvars6.txt!\n");
    ASSERT_EQ(entryCalls.size(), lines);
    for (std::size_t i = 0; i < lines; ++i) {
        ASSERT_EQ(entryCalls[i].text, "sv_hostname " + std::to_string(i) + pad + "\xE9\n") << i;
    }
}

// The change comes at a frame of the native build's stand-in (SetNativeGameFrame); the
// Windows build has only real frames, so this case is the native build's.
#ifndef _WIN32
// What a program other than the module does to the streamed file at the replay's first
// frame wait.
void (*changeAtFrame)() = nullptr;

void ChangeOnce()
{
    if (changeAtFrame != nullptr)
        changeAtFrame();
    changeAtFrame = nullptr;
}

// Writes the bytes over the file's start, in place, as a Linux program does.
void WriteInPlace(const std::string& bytes, long at)
{
    std::FILE* file = std::fopen("CustomDvars6.txt", "r+b");
    ASSERT_NE(file, nullptr);
    std::fseek(file, at, SEEK_SET);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

void ShortenMidReplay()
{
    std::filesystem::resize_file("CustomDvars6.txt", ListFileWholeLimit / 2 + 5);
}

void OverwriteMidReplay()
{
    // The same size, other commands: "g_speed 1..." over "sv_line ...".
    const long at = static_cast<long>(ListFileWholeLimit / 2);
    WriteInPlace(std::string(4096, '#'), at);
}

void GrowMidReplay()
{
    std::FILE* file = std::fopen("CustomDvars6.txt", "ab");
    ASSERT_NE(file, nullptr);
    std::fputs("quit\n", file);
    std::fclose(file);
}

void RewriteKeepingSizeAndTimeMidReplay()
{
    // As touch -r or cp -p leave it: the write time set back to what it was. A clock
    // tick after the replay's open, as any rewrite that follows a save does (a file's
    // times have the kernel's tick, a few ms).
    const auto written = std::filesystem::last_write_time("CustomDvars6.txt");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    OverwriteMidReplay();
    std::filesystem::last_write_time("CustomDvars6.txt", written);
}

void RewriteLastLineMidReplay()
{
    // The last line, which has no line feed, rewritten in place at the same size.
    const long size = static_cast<long>(std::filesystem::file_size("CustomDvars6.txt"));
    WriteInPlace("X", size - 1);
}

std::string CommandListsTest::ReplayChangedAtFirstFrame(const std::string& content, void (*change)())
{
    entryCalls.clear();
    WriteFile("CustomDvars6.txt", content);
    std::filesystem::last_write_time(
        "CustomDvars6.txt", std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    changeAtFrame = change;
    SetNativeGameFrame(ChangeOnce);
    const std::string printed = AfterBanner(RunConsole("!load6\n"));
    SetNativeGameFrame(nullptr);
    return printed;
}

// A file too large to read whole, changed by another program while it replays: the
// game gets whole lines of the file as it was, in order, then nothing; no "Finished".
TEST_F(CommandListsTest, AStreamedFileChangedMidReplaySendsNoFragmentAndNoFinished)
{
    std::string content;
    std::vector<std::string> lines;
    while (content.size() <= ListFileWholeLimit + 100) {
        lines.push_back("sv_line " + std::to_string(lines.size()) + " " + std::string(40, 'v') + "\n");
        content += lines.back();
    }
    content += "sv_last 1";  // no line feed: sent only once the end is reached unchanged
    struct Case {
        const char* name;
        void (*change)();
    };
    const Case cases[] = {
        {"shortened", ShortenMidReplay},
        {"overwritten in place", OverwriteMidReplay},
        {"overwritten in place, its size and write time kept", RewriteKeepingSizeAndTimeMidReplay},
        {"grown", GrowMidReplay},
        {"its unended last line rewritten", RewriteLastLineMidReplay},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplayChangedAtFirstFrame(content, c.change), "Loading Custom Dvar 6 List!\nCould not read all of CustomDvars6.txt!\n")
            << c.name;
        EXPECT_LT(entryCalls.size(), lines.size()) << c.name;
        for (std::size_t i = 0; i < entryCalls.size() && i < lines.size(); ++i)
            ASSERT_EQ(entryCalls[i].text, lines[i]) << c.name << ", text " << i;
    }
}

// Lines longer than a piece of command text (511 bytes), some longer than a frame's
// chunk, in a streamed file changed at the replay's first frame: what reached the game
// is whole lines of the file as it was, never the first pieces of a line whose rest
// was never read.
TEST_F(CommandListsTest, AStreamedFileChangedMidReplaySendsNoPieceOfAnUnfinishedLine)
{
    const std::size_t lineLengths[] = {700, 2000, 5000, 9000};
    for (std::size_t length : lineLengths) {
        std::string content;
        while (content.size() <= ListFileWholeLimit + 100) {
            const std::string start = "sv_line " + std::to_string(content.size()) + " ";
            content += start + std::string(length - start.size() - 1, 'v') + "\n";
        }
        EXPECT_EQ(ReplayChangedAtFirstFrame(content, ShortenMidReplay), "Loading Custom Dvar 6 List!\nCould not read all of CustomDvars6.txt!\n")
            << length;
        std::string sent;
        for (const auto& call : entryCalls)
            sent += call.text;
        EXPECT_LT(sent.size(), content.size()) << length;
        EXPECT_EQ(sent, content.substr(0, sent.size())) << length;
        EXPECT_TRUE(sent.empty() || sent.back() == '\n')
            << length << "-byte lines: the game got " << sent.size() % length
            << " bytes of a line that was never read to its end";
    }
}
#endif

// A file read whole gives its memory back once its text is read, not at the close;
// a stop asked for before the read leaves no bytes, whether read whole or streamed.
TEST_F(CommandListsTest, TheReaderGivesItsMemoryBackAtTheEndAndMindsTheStopFlag)
{
    WriteFile("CustomDvars6.txt", "g_speed 1\ng_speed 2\n");
    ListFileReader reader;
    ASSERT_TRUE(OpenListFile(&reader, "CustomDvars6.txt"));
    ASSERT_NE(reader.bytes.whole, nullptr);
    char piece[512];
    int pieces = 0;
    while (ReadListPiece(&reader, piece, sizeof piece))
        ++pieces;
    EXPECT_EQ(pieces, 2);
    EXPECT_EQ(reader.bytes.whole, nullptr);
    EXPECT_TRUE(ListFileReadWhole(&reader));
    CloseListFile(&reader);

    for (const std::size_t size : {std::size_t(100), ListFileWholeLimit + 1}) {
        WriteFile("CustomDvars6.txt", std::string(size - 1, 'a') + "\n");
        StopListReplay();
        ASSERT_TRUE(OpenListFile(&reader, "CustomDvars6.txt"));
        EXPECT_FALSE(ReadListPiece(&reader, piece, sizeof piece)) << size;
        EXPECT_TRUE(ListFileReadStopped(&reader)) << size;
        EXPECT_FALSE(ListFileReadWhole(&reader)) << size;
        CloseListFile(&reader);
        BeginListReplay();
    }
}

TEST_F(CommandListsTest, EnsureCreatesMissingFilesEmptyAndLeavesPresentOnesAlone)
{
    WriteFile("CustomDvars1.txt", "g_speed 600\n");
    WriteFile("CustomDvars2.txt", "");
    WriteFile("CustomDvars3.txt", "a\r\nb");
    EnsureCommandListFiles();
    EXPECT_EQ(ReadFile("CustomDvars1.txt"), "g_speed 600\n");
    EXPECT_EQ(ReadFile("CustomDvars2.txt"), "");
    EXPECT_EQ(ReadFile("CustomDvars3.txt"), "a\r\nb");
    for (int n = 4; n <= 10; ++n) {
        const std::string name = "CustomDvars" + std::to_string(n) + ".txt";
        EXPECT_TRUE(FileExists(name)) << name;
        EXPECT_EQ(ReadFile(name), "") << name;
    }
    EXPECT_FALSE(FileExists("CustomDvars0.txt"));
    EXPECT_FALSE(FileExists("CustomDvars11.txt"));
    EXPECT_FALSE(FileExists("CustomDvars01.txt"));
}

}  // namespace
