// The fake game's fixture, run inside a fresh temporary working directory, where the
// list files are looked for.
#pragma once

#include "support/GameFixture.h"
#include "support/TempDirectory.h"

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
};
