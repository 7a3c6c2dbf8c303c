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
    // to its end, and returns the texts the game received. *chosen, when given, is the
    // line that said which way a file that reads both ways was read, or empty.
    std::vector<std::string> ReplayListFile(int number, const std::string& content,
                                            std::string* chosen = nullptr)
    {
        const std::string n = std::to_string(number);
        entryCalls.clear();
        WriteFile("CustomDvars" + n + ".txt", content);
        std::string printed = RunConsole("!load" + n + "\n");
        const std::string loading = "Loading Custom Dvar " + n + " List!\n";
        const std::string choice = "CustomDvars" + n + ".txt could be UTF-8 or ANSI text: ";
        const std::size_t at = printed.find(loading + choice);
        std::string line;
        if (at != std::string::npos) {
            const std::size_t start = at + loading.size();
            line = printed.substr(start, printed.find('\n', start) + 1 - start);
            printed.erase(start, line.size());
        }
        if (chosen != nullptr)
            *chosen = line;
        EXPECT_NE(printed.find(loading + "Finished Loading CustomDvars" + n + ".txt!\n"),
                  std::string::npos)
            << printed;
        std::vector<std::string> texts;
        for (const EntryCall& call : entryCalls)
            texts.push_back(call.text);
        return texts;
    }
};
