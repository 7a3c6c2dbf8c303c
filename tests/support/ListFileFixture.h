// The fake game's fixture, run inside a fresh temporary working directory, where the
// list files are looked for.
#pragma once

#include "support/ConsoleRun.h"
#include "support/GameFixture.h"
#include "support/TempDirectory.h"

#include <string>
#include <vector>

class ListFileFixture : public GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        EnterTempDirectory();
    }

    void TearDown() override
    {
        LeaveTempDirectory();
        GameFixture::TearDown();
    }

    // Writes list file NUMBER, replays it as "!loadNUMBER", checks that the replay ran
    // to its end, and returns the texts the game received.
    std::vector<std::string> ReplayListFile(int number, const std::string& content)
    {
        const std::string n = std::to_string(number);
        entryCalls.clear();
        WriteFile("CustomDvars" + n + ".txt", content);
        const std::string printed = RunConsole("!load" + n + "\n");
        EXPECT_NE(printed.find("Loading Custom Dvar " + n + " List!\nFinished Loading CustomDvars" +
                               n + ".txt!\n"),
                  std::string::npos)
            << printed;
        std::vector<std::string> texts;
        for (const EntryCall& call : entryCalls)
            texts.push_back(call.text);
        return texts;
    }
};
