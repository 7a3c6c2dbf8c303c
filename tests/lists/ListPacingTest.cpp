// Where a list replay waits for the game's frames, what the player's stop does to it,
// and the notice of a game that does not answer. The native frame wait is a hook that
// marks each wait among the entry's calls.
#include "lists/ListReplay.h"

#include "support/ConsoleRun.h"
#include "support/FakeGame.h"
#include "support/ListFileFixture.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

const std::size_t ChunkBytes = 4096;

std::function<void(int)> onFrame;  // called with the frame's number, from 1
int framesWaited = 0;

void MarkFrame()
{
    entryCalls.push_back({"frame", 0, ""});
    ++framesWaited;
    if (onFrame)
        onFrame(framesWaited);
}

class ListPacingTest : public ListFileFixture {
protected:
    void SetUp() override
    {
        ListFileFixture::SetUp();
        framesWaited = 0;
        onFrame = nullptr;
        SetNativeGameFrame(MarkFrame);
    }

    void TearDown() override
    {
        SetNativeGameFrame(nullptr);
        onFrame = nullptr;
        ListFileFixture::TearDown();
    }

    // The texts sent between two frame waits, in order.
    static std::vector<std::vector<std::string>> Chunks()
    {
        std::vector<std::vector<std::string>> chunks(1);
        for (const EntryCall& call : entryCalls) {
            if (call.entry == "frame")
                chunks.emplace_back();
            else
                chunks.back().push_back(call.text);
        }
        return chunks;
    }

    static std::size_t Bytes(const std::vector<std::string>& texts)
    {
        std::size_t bytes = 0;
        for (const std::string& text : texts)
            bytes += text.size() + 1;
        return bytes;
    }

    // The lines a chunk ends, counted by their line feeds.
    static std::size_t LineEnds(const std::vector<std::string>& texts)
    {
        return static_cast<std::size_t>(std::count_if(
            texts.begin(), texts.end(), [](const std::string& t) { return t.back() == '\n'; }));
    }

    static std::string AfterBanner(const std::string& printed)
    {
        const std::string last = "||||||||/////| - Credits - |/////||||||||\n";
        const std::size_t at = printed.rfind(last);
        return at == std::string::npos ? printed : printed.substr(at + last.size());
    }
};

// Lines of the given lengths (line feed included), each made of one letter.
std::string Lines(const std::vector<std::size_t>& lengths)
{
    std::string content;
    char letter = 'a';
    for (std::size_t length : lengths) {
        content += std::string(length - 1, letter) + "\n";
        letter = letter == 'z' ? 'a' : static_cast<char>(letter + 1);
    }
    return content;
}

std::vector<std::size_t> Repeat(std::size_t length, int times)
{
    return std::vector<std::size_t>(static_cast<std::size_t>(times), length);
}

// For each frame waited for, the counted bytes of the line it fell inside, or 0 when it
// fell between two lines.
std::vector<std::size_t> LinesAroundFrames()
{
    std::vector<std::size_t> around;
    std::vector<std::size_t> insideLine;  // the frames inside the line being sent
    std::size_t line = 0;
    for (const EntryCall& call : entryCalls) {
        if (call.entry == "frame") {
            around.push_back(0);
            if (line > 0)
                insideLine.push_back(around.size() - 1);
            continue;
        }
        line += call.text.size() + 1;
        if (call.text.back() == '\n') {
            for (std::size_t frame : insideLine)
                around[frame] = line;
            insideLine.clear();
            line = 0;
        }
    }
    for (std::size_t frame : insideLine)
        around[frame] = line;
    return around;
}

// No chunk is larger than a chunk, whatever its lines: a line longer than one (20 KB,
// or a whole file whose line ends are CR alone) overflows a 16 KiB command buffer if it
// goes in one frame. A line that fits goes within one frame.
TEST_F(ListPacingTest, AFrameFallsBetweenLinesThatFitAChunkAndOnlyWhenTheNextTextWouldNotFit)
{
    struct Case {
        const char* name;
        std::string content;
    };
    std::vector<std::size_t> mixed;
    for (int i = 0; i < 40; ++i) {
        mixed.push_back(12);
        mixed.push_back(i % 3 == 0 ? 2000 : 700);  // four and two pieces
    }
    // 70,000: past what a line may be held for before its first pieces go.
    std::vector<std::size_t> longOnes = {5000, 12, 9000, 9000, 30, 4095, 4096, 4097, 1, 70000, 12};
    std::vector<std::size_t> nearChunk = Repeat(100, 41);  // 4,100 bytes: 41 lines
    nearChunk.push_back(3000);
    std::vector<std::size_t> oneLongAmongShort = Repeat(15, 2000);
    oneLongAmongShort[1000] = 20000;
    std::string crOnly;  // an old Mac editor's line ends: one line of 820,000 bytes
    for (int i = 0; crOnly.size() < 820000; ++i)
        crOnly += "g_speed " + std::to_string(i) + "\r";
    // Over the size read whole: streamed, with lines of 200 KB.
    const std::string streamed = Lines(Repeat(200000, 22));
    const Case cases[] = {
        {"short lines", Lines(Repeat(15, 3000))},
        {"2,000- and 700-byte lines among short ones", Lines(mixed)},
        {"lines longer than a chunk", Lines(longOnes)},
        {"a long line that would cross the chunk's end", Lines(nearChunk)},
        {"a 20,000-byte line among short ones", Lines(oneLongAmongShort)},
        {"a last line of 9,000 bytes without a line feed", Lines(Repeat(15, 300)) + std::string(9000, 'z')},
        {"CR-only line ends", crOnly},
        {"a streamed file of 200 KB lines", streamed},
    };
    for (const Case& c : cases) {
        entryCalls.clear();
        WriteFile("CustomDvars3.txt", c.content);
        EXPECT_EQ(AfterBanner(RunConsole("!load3\n")),
                  "Loading Custom Dvar 3 List!\nFinished Loading CustomDvars3.txt!\n")
            << c.name;
        const auto chunks = Chunks();
        std::string sent;
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            const auto& chunk = chunks[i];
            for (const std::string& text : chunk)
                sent += text;
            if (i > 0 && i + 1 < chunks.size()) {
                ASSERT_FALSE(chunk.empty()) << c.name << ": a frame waited for with nothing sent";
            }
            if (chunk.empty())
                continue;
            ASSERT_LE(Bytes(chunk), ChunkBytes) << c.name << ": chunk " << i << " of " << chunk.size() << " texts";
            // No frame before it is needed: the next chunk's first line, or the next
            // piece of a line longer than a chunk, did not fit.
            if (i > 0 && i + 1 < chunks.size()) {
                std::size_t next = 0;
                for (const std::string& text : chunks[i + 1]) {
                    next += text.size() + 1;
                    if (text.back() == '\n' || chunk.back().back() != '\n')
                        break;
                }
                EXPECT_GT(Bytes(chunk) + next, ChunkBytes) << c.name << ": chunk " << i;
            }
        }
        const auto around = LinesAroundFrames();
        for (std::size_t frame = 0; frame < around.size(); ++frame) {
            if (around[frame] != 0) {
                EXPECT_GT(around[frame], ChunkBytes)
                    << c.name << ": frame " << frame << " split a line that fits in a chunk";
            }
        }
        EXPECT_EQ(sent, c.content) << c.name;
    }
}

TEST_F(ListPacingTest, StoppedAtAFrameTheRestIsNotSentAndTheCountIsSaid)
{
    // 2,000 lines of 15 bytes, so a chunk is 256 lines.
    std::string content;
    for (int i = 0; i < 2000; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "g_speed %06d\n", i);
        content += line;
    }
    WriteFile("CustomDvars7.txt", content);
    // Ctrl+C at the prompt before the list does not stop it.
    StopListReplay();
    onFrame = [](int frame) {
        if (frame == 3)
            StopListReplay();
    };
    const std::string printed = AfterBanner(RunConsole("!load7\ng_gravity 100\n!load7\n"));

    std::vector<std::string> stoppedRun;
    for (const EntryCall& call : entryCalls) {
        if (call.text == "g_gravity 100")
            break;
        if (call.entry != "frame")
            stoppedRun.push_back(call.text);
    }
    const std::size_t sentLines = stoppedRun.size();
    ASSERT_LT(sentLines, 2000u);
    ASSERT_GT(sentLines, 0u);
    std::string sent;
    for (const std::string& text : stoppedRun)
        sent += text;
    EXPECT_EQ(sent, content.substr(0, sentLines * 15)) << "whole lines, in order, then nothing";
    EXPECT_EQ(printed, "Loading Custom Dvar 7 List!\nStopped loading CustomDvars7.txt: " +
                           std::to_string(sentLines) +
                           " lines were sent, the rest were not.\n"
                           "Command processed sucefully!\n"
                           "Loading Custom Dvar 7 List!\nFinished Loading CustomDvars7.txt!\n");
    // The typed line went, and the list replayed again went whole.
    std::string again;
    bool afterTyped = false;
    for (const EntryCall& call : entryCalls) {
        if (afterTyped && call.entry != "frame")
            again += call.text;
        afterTyped = afterTyped || call.text == "g_gravity 100";
    }
    EXPECT_TRUE(afterTyped);
    EXPECT_EQ(again, content);
}

// A line longer than a chunk goes over several frames: stopped at one of them, the rest
// of that line is not sent either, and the count is of the lines sent whole.
TEST_F(ListPacingTest, AStopInsideALineLongerThanAChunkSendsNoMoreOfItAndCountsOnlyWholeLines)
{
    std::vector<std::size_t> lengths = Repeat(15, 10);
    lengths.push_back(20000);
    lengths.push_back(15);
    WriteFile("CustomDvars2.txt", Lines(lengths));
    onFrame = [](int) {
        // The frame is the last call; the text before it ended a line or not.
        if (entryCalls.size() >= 2 && entryCalls[entryCalls.size() - 2].text.back() != '\n')
            StopListReplay();
    };
    const std::string printed = AfterBanner(RunConsole("!load2\n"));
    std::string sent;
    for (const EntryCall& call : entryCalls)
        sent += call.text;
    const std::string whole = Lines(Repeat(15, 10));
    ASSERT_GT(sent.size(), whole.size());
    EXPECT_LT(sent.size(), whole.size() + 20000) << "sent past the stop";
    EXPECT_EQ(sent, Lines(lengths).substr(0, sent.size()));
    EXPECT_EQ(printed, "Loading Custom Dvar 2 List!\nStopped loading CustomDvars2.txt: 10 lines were "
                       "sent, the rest were not.\n");
}

// Lines of 1,000 bytes go four to a chunk; the count of bytes sent since the last frame
// runs on from earlier lists, so the first chunk may be shorter.
TEST_F(ListPacingTest, AStopAtTheFirstFrameSendsOnlyTheFirstChunk)
{
    WriteFile("CustomDvars2.txt", Lines(Repeat(1000, 9)) + "last");
    onFrame = [](int) { StopListReplay(); };
    const std::string printed = AfterBanner(RunConsole("!load2\n"));
    const auto chunks = Chunks();
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_TRUE(chunks.back().empty());
    EXPECT_LE(LineEnds(chunks.front()), 4u);
    EXPECT_EQ(chunks.front().size(), 2 * LineEnds(chunks.front())) << "whole lines of two pieces";
    EXPECT_EQ(printed, "Loading Custom Dvar 2 List!\nStopped loading CustomDvars2.txt: " +
                           std::to_string(LineEnds(chunks.front())) + " lines were sent, the rest were not.\n");
}

TEST_F(ListPacingTest, AGameSilentForSecondsIsSaidOncePerWaitAndTheListGoesOn)
{
    WriteFile("CustomDvars4.txt", Lines(Repeat(1000, 20)));
    const std::string notice =
        "The game is loading or not answering: the list waits for it (Ctrl+C stops it).\n";
    // What each frame wait polls: how long the game has not answered.
    onFrame = [](int frame) {
        const std::vector<std::vector<unsigned long>> polls = {
            {0, 250, 4999},        // a slow frame: no word
            {0, 5000, 5250, 9000}, // a long stall: one notice
            {0, 250},              // answered
            {0, 6000, 30000},      // another stall: one more
        };
        if (frame <= static_cast<int>(polls.size())) {
            for (unsigned long ms : polls[static_cast<std::size_t>(frame - 1)])
                EXPECT_TRUE(KeepWaitingForGame(ms));
        }
    };
    const std::string printed = AfterBanner(RunConsole("!load4\n"));
    EXPECT_EQ(printed, "Loading Custom Dvar 4 List!\n" + notice + notice +
                           "Finished Loading CustomDvars4.txt!\n");
    std::string sent;
    for (const EntryCall& call : entryCalls)
        sent += call.text;
    EXPECT_EQ(sent, Lines(Repeat(1000, 20)));
}

TEST_F(ListPacingTest, AStoppedWaitEndsWithoutANotice)
{
    WriteFile("CustomDvars5.txt", Lines(Repeat(1000, 20)));
    onFrame = [](int frame) {
        if (frame == 2) {
            StopListReplay();
            EXPECT_FALSE(KeepWaitingForGame(8000));
        }
    };
    const std::string printed = AfterBanner(RunConsole("!load5\n"));
    const auto chunks = Chunks();
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_TRUE(chunks[2].empty());
    EXPECT_EQ(printed, "Loading Custom Dvar 5 List!\nStopped loading CustomDvars5.txt: " +
                           std::to_string(LineEnds(chunks[0]) + LineEnds(chunks[1])) +
                           " lines were sent, the rest were not.\n");
}

}  // namespace
