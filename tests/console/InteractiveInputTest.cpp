// The end-of-input key on an interactive terminal: the console keeps listening; a
// terminal that has gone away ends it quietly.
#include "console/CommandConsole.h"

#include "support/GameFixture.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

class InteractiveInputTest : public GameFixture {};

bool WaitForCalls(std::size_t count)
{
    for (int i = 0; i < 500; ++i) {
        if (EntryCallsSnapshot().size() >= count)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(InteractiveInputTest, EndOfInputKeyIsIgnoredAndAVanishedTerminalEndsTheLoop)
{
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    termios settings;
    ASSERT_EQ(tcgetattr(slave, &settings), 0);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);  // canonical, so Ctrl+D is end of input
    ASSERT_EQ(tcsetattr(slave, TCSANOW, &settings), 0);

    // Should the loop not return, its thread is left behind with its streams, and the
    // flag it would set lives on for it: each run has a flag of its own, so a run
    // repeated in the same process starts from "not ended".
    std::FILE* input = fdopen(slave, "r");
    std::FILE* output = std::tmpfile();
    ASSERT_NE(input, nullptr);
    const std::shared_ptr<std::atomic<bool>> endedFlag = std::make_shared<std::atomic<bool>>(false);
    std::atomic<bool>& ended = *endedFlag;
    std::thread([input, output, endedFlag] {
        RunCommandConsole(input, output);
        std::fclose(input);
        std::fclose(output);
        *endedFlag = true;
    }).detach();

    const char typed[] = "g_speed 600\n\x04" "cg_fov 90\n";
    ASSERT_EQ(write(master, typed, sizeof typed - 1), static_cast<ssize_t>(sizeof typed - 1));
    ASSERT_TRUE(WaitForCalls(2)) << "the line after the end-of-input key was not read";
    const std::vector<EntryCall> calls = EntryCallsSnapshot();
    EXPECT_EQ(calls[0].text, "g_speed 600");
    EXPECT_EQ(calls[1].text, "cg_fov 90");

    EXPECT_FALSE(ended) << "the end-of-input key ended the console";

    // A terminal that has hung up is no console any more: the loop ends, and makes up
    // no lines on its way out.
    close(master);
    for (int i = 0; i < 500 && !ended; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(ended) << "the loop kept reading a terminal that is gone";
    EXPECT_EQ(EntryCallsSnapshot().size(), 2u) << "lines were made up";
}

}  // namespace
