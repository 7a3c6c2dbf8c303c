// A test fixture with the fake game's entries in place and the host mode at its
// value at load.
#pragma once

#include "host/HostMode.h"
#include "support/FakeGame.h"

#include <gtest/gtest.h>

class GameFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
#if !defined(__x86_64__) && !defined(_M_X64) && !defined(__i386__) && !defined(_M_IX86)
        GTEST_SKIP() << "the fake game entries are x86 code";
#endif
        SetHostMode(SinglePlayer);
        entryCalls.clear();
        ASSERT_TRUE(PlantScannedEntry()) << "address 0x600000 is taken in this process";
        ASSERT_TRUE(PlantFourDeltaOneEntry()) << "address 0x4C1030 is taken in this process";
    }

    void TearDown() override
    {
        RemoveFakeEntries();
        SetHostMode(SinglePlayer);
    }

    // The texts received so far, each prefixed with the entry that got it.
    std::vector<std::string> Received() const
    {
        std::vector<std::string> received;
        for (const EntryCall& call : entryCalls) {
            EXPECT_EQ(call.first, 0) << "the first argument is always 0";
            received.push_back(call.entry + ":" + call.text);
        }
        return received;
    }
};
