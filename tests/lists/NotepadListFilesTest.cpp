// List files as Notepad saves them: with CR LF line ends and a byte order mark, in
// UTF-8 or UTF-16 of either byte order. Every file is written byte for byte here, as
// the editor would leave it on disk.
#include "lists/CommandLists.h"

#include "support/ConsoleRun.h"
#include "support/ListFileFixture.h"
#include "support/TempDirectory.h"

namespace {

using Strings = std::vector<std::string>;

const std::string Utf8Mark = "\xEF\xBB\xBF";

// The text as UTF-16 with its byte order mark, as Notepad's "Unicode" (little endian)
// and "Unicode big endian" write it.
std::string Utf16File(const std::u16string& text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

class NotepadListFilesTest : public ListFileFixture {
protected:
    // Replays the file as "!load7" and checks the replay ran to its end; returns the
    // texts the game received.
    Strings Replay(const std::string& content)
    {
        entryCalls.clear();
        WriteFile("CustomDvars7.txt", content);
        const std::string printed = RunConsole("!load7\n");
        EXPECT_NE(printed.find("Loading Custom Dvar 7 List!\nFinished Loading CustomDvars7.txt!\n"),
                  std::string::npos)
            << printed;
        Strings texts;
        for (const EntryCall& call : entryCalls)
            texts.push_back(call.text);
        return texts;
    }
};

// On this platform text mode keeps the CR of an 8-bit file's CR LF (on Windows the
// run-time drops it); only the mark is taken away.
TEST_F(NotepadListFilesTest, AUtf8MarkIsNotPartOfTheFirstCommandAndOtherBytesKeepTheirMeaning)
{
    const std::string line600(600, 'x');
    struct Case {
        const char* name;
        std::string content;
        Strings texts;
    };
    const Case cases[] = {
        {"mark and CR LF lines", Utf8Mark + "g_speed 600\r\ncg_fov 90\r\n",
         {"g_speed 600\r\n", "cg_fov 90\r\n"}},
        {"mark alone", Utf8Mark, {}},
        {"mark before a blank line", Utf8Mark + "\nname x\n", {"\n", "name x\n"}},
        {"pieces are counted after the mark", Utf8Mark + line600 + "\n",
         {line600.substr(0, 511), line600.substr(511) + "\n"}},
        {"a mark later in the file is text", "a\n" + Utf8Mark + "b\n", {"a\n", Utf8Mark + "b\n"}},
        {"two bytes of a mark are text", "\xEF\xBBg\n", {"\xEF\xBBg\n"}},
        {"one byte of a mark is text", "\xEF", {"\xEF"}},
        {"UTF-8 letters after the mark", Utf8Mark + "name Zo\xC3\xAB\n", {"name Zo\xC3\xAB\n"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Replay(c.content), c.texts) << c.name;
}

TEST_F(NotepadListFilesTest, AUtf16FileSendsTheSameTextAsUtf8InTheSamePieces)
{
    const std::u16string line600(600, u'y');
    const std::string sent600(600, 'y');
    struct Case {
        const char* name;
        std::u16string text;
        Strings texts;
    };
    const Case cases[] = {
        {"CR LF lines", u"g_speed 600\r\ncg_fov 90\r\n", {"g_speed 600\n", "cg_fov 90\n"}},
        {"mark alone", u"", {}},
        {"blank line and last line without a break", u"a\r\n\r\nb", {"a\n", "\n", "b"}},
        {"letters beyond ASCII", u"name Zo\u00EB \u20AC\r\n", {"name Zo\xC3\xAB \xE2\x82\xAC\n"}},
        {"a character outside the first plane", u"name \U0001F600\r\n",
         {"name \xF0\x9F\x98\x80\n"}},
        {"a surrogate without its partner", u"a\xD800" u"b\r\n", {"a\xEF\xBF\xBD" "b\n"}},
        {"a CR alone stays", u"a\rb\r\n", {"a\rb\n"}},
        {"a long line arrives in pieces of 511 bytes", line600 + u"\r\n",
         {sent600.substr(0, 511), sent600.substr(511) + "\n"}},
        {"units that hold CR LF and Ctrl+Z bytes", u"\u0A0D\u1A1A\r\n",
         {"\xE0\xA8\x8D\xE1\xA8\x9A\n"}},
    };
    for (const bool bigEndian : {false, true}) {
        for (const Case& c : cases)
            EXPECT_EQ(Replay(Utf16File(c.text, bigEndian)), c.texts)
                << c.name << (bigEndian ? " (big endian)" : " (little endian)");
    }
}

TEST_F(NotepadListFilesTest, AUtf16FileWithAnOddLastByteDropsOnlyThatByte)
{
    EXPECT_EQ(Replay(Utf16File(u"a\r\nb", false) + "\x41"), Strings({"a\n", "b"}));
}

}  // namespace
