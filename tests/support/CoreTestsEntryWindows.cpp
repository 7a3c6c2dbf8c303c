// The core's tests as a DLL, run by the game image stand-in (GameHostWindows.cpp).
#include <gtest/gtest.h>

extern "C" __declspec(dllexport) int RunCoreTests(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
