// The four rotating buffers of FormatRotating.
#include "console/ConsoleTexts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(FormatRotating, FifthCallReusesTheFirstBufferAndEarlierTextsStayIntact)
{
    const char* first = FormatRotating("Finished Loading %s!\n", "CustomDvars1.txt");
    const char* second = FormatRotating("%d", 2);
    const char* third = FormatRotating("%s-%s", "a", "b");
    const char* fourth = FormatRotating("%c", 'z');
    EXPECT_STREQ(first, "Finished Loading CustomDvars1.txt!\n");
    EXPECT_STREQ(second, "2");
    EXPECT_STREQ(third, "a-b");
    EXPECT_STREQ(fourth, "z");
    const char* fifth = FormatRotating("five");
    EXPECT_EQ(fifth, first);
    EXPECT_STREQ(first, "five");
    EXPECT_STREQ(second, "2") << "three further calls leave a text alone";
    EXPECT_NE(second, third);
    EXPECT_NE(third, fourth);
}

TEST(FormatRotating, OverlongResultIsCutAt4095Characters)
{
    const std::string huge(10000, 'q');
    const char* text = FormatRotating("%s", huge.c_str());
    EXPECT_EQ(std::strlen(text), 4095u);
    EXPECT_EQ(std::string(text), huge.substr(0, 4095));
}

}  // namespace
