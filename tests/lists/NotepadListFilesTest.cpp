// List files as Notepad saves them: with CR LF line ends, as ANSI, as UTF-8 with or
// without a byte order mark, and as UTF-16 of either byte order. Every file is written
// byte for byte here, as the editor would leave it on disk. The game's ANSI code page
// here is 1252, that of a Wine prefix.
#include "lists/CommandLists.h"

#include "support/ConsoleRun.h"
#include "support/ListFileFixture.h"
#include "support/TempDirectory.h"

namespace {

using Strings = std::vector<std::string>;

const std::string Utf8Mark = "\xEF\xBB\xBF";

// The characters of UTF-16 text, a surrogate pair as one.
std::vector<unsigned long> Characters(const std::u16string& text)
{
    std::vector<unsigned long> characters;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned long unit = text[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            characters.push_back(0x10000 + ((unit - 0xD800) << 10) + (text[++i] - 0xDC00));
        } else {
            characters.push_back(unit);
        }
    }
    return characters;
}

// The text as Notepad's "UTF-8" (no mark) or "UTF-8 with BOM" write it.
std::string Utf8File(const std::u16string& text, bool mark)
{
    std::string bytes = mark ? Utf8Mark : "";
    for (const unsigned long c : Characters(text)) {
        if (c < 0x80) {
            bytes += static_cast<char>(c);
        } else if (c < 0x800) {
            bytes += static_cast<char>(0xC0 | (c >> 6));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes += static_cast<char>(0xE0 | (c >> 12));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes += static_cast<char>(0xF0 | (c >> 18));
            bytes += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return bytes;
}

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

bool BeyondAscii(const std::u16string& text)
{
    for (const char16_t unit : text) {
        if (unit >= 0x80)
            return true;
    }
    return false;
}

class NotepadListFilesTest : public ListFileFixture {
protected:
    // Replays the file as "!load7" and checks the replay ran to its end; returns the
    // texts the game received.
    Strings Replay(const std::string& content) { return ReplayListFile(7, content); }
};

// The same text in every Unicode encoding Notepad offers; without a mark, UTF-8 is
// only taken as such when the text holds a character beyond ASCII, so only those
// cases run that way too.
TEST_F(NotepadListFilesTest, UnicodeTextArrivesInTheAnsiCodePageInPiecesCutAfterConversion)
{
    const std::u16string e600(600, u'\u00E9');
    const std::u16string e511(511, u'\u00E9');
    const std::u16string x510(510, u'x');
    const std::string sent600(600, '\xE9');
    struct Case {
        const char* name;
        std::u16string text;
        Strings texts;
    };
    const Case cases[] = {
        {"CR LF lines", u"g_speed 600\r\ncg_fov 90\r\n", {"g_speed 600\n", "cg_fov 90\n"}},
        {"mark alone", u"", {}},
        {"blank line and last line without a break", u"a\r\n\r\nb", {"a\n", "\n", "b"}},
        {"a CR alone stays", u"a\rb\r\n", {"a\rb\n"}},
        {"letters of code page 1252", u"name Zo\u00EB \u00E9\u00FC\u00DF\r\n",
         {"name Zo\xEB \xE9\xFC\xDF\n"}},
        {"1252's own letters in 80 to 9F", u"name \u20AC \u0152\u2122\u201C\r\n",
         {"name \x80 \x8C\x99\x93\n"}},
        {"Greek and CJK are not in 1252", u"name \u03B1\u03B2 \u4E2D\r\n", {"name ?? ?\n"}},
        {"a character outside the first plane is two units", u"name \U0001F600\r\n",
         {"name ??\n"}},
        {"a long line is cut after conversion", e600 + u"\r\ng_speed 1\r\n",
         {sent600.substr(0, 511), sent600.substr(511) + "\n", "g_speed 1\n"}},
        {"exactly 511 converted bytes", e511 + u"\r\n",
         {std::string(511, '\xE9'), "\n"}},
        {"a character's bytes stay in one piece", x510 + u"\U0001F600\r\n",
         {std::string(510, 'x'), "??\n"}},
        {"Ctrl+Z ends the text", u"a\r\nb\x1A" u"c\r\n", {"a\n", "b"}},
        {"Ctrl+Z after letters", u"\u00E9\r\n\x1A\u00E9\r\n", {"\xE9\n"}},
        {"characters whose units hold CR LF and Ctrl+Z bytes", u"\u0A0D\u1A1A\r\nx\r\n",
         {"??\n", "x\n"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Replay(Utf8File(c.text, true)), c.texts) << c.name << " (UTF-8 with mark)";
        EXPECT_EQ(Replay(Utf16File(c.text, false)), c.texts) << c.name << " (UTF-16 LE)";
        EXPECT_EQ(Replay(Utf16File(c.text, true)), c.texts) << c.name << " (UTF-16 BE)";
        if (BeyondAscii(c.text)) {
            EXPECT_EQ(Replay(Utf8File(c.text, false)), c.texts) << c.name << " (UTF-8)";
        }
    }
}

// Without a mark only valid UTF-8 beyond ASCII is converted; anything else goes over
// as its bytes, read by the text-mode rules of the game's platform (CR LF as LF) on
// every platform.
TEST_F(NotepadListFilesTest, AFileWithoutAMarkIsSentAsItsBytesUnlessItIsUtf8BeyondAscii)
{
    struct Case {
        const char* name;
        std::string content;
        Strings texts;
    };
    const Case cases[] = {
        {"UTF-8", "name Zo\xC3\xAB\r\n", {"name Zo\xEB\n"}},
        {"UTF-8 euro sign", "name \xE2\x82\xAC\n", {"name \x80\n"}},
        {"ANSI", "name Zo\xEB\r\n", {"name Zo\xEB\n"}},
        {"UTF-8 with one ANSI byte", "name \xC3\xA9\n\xE9\n", {"name \xC3\xA9\n", "\xE9\n"}},
        {"ASCII only", "g_speed 600\r\n", {"g_speed 600\n"}},
        {"a CR alone stays", "a\rb\r\n", {"a\rb\n"}},
        {"Ctrl+Z ends an ANSI file", "a\r\nb\x1A" "c\n", {"a\n", "b"}},
        {"an overlong form", "a\xC0\xAF\n", {"a\xC0\xAF\n"}},
        {"an encoded surrogate", "a\xED\xA0\x80\n", {"a\xED\xA0\x80\n"}},
        {"above U+10FFFF", "a\xF4\x90\x80\x80\n", {"a\xF4\x90\x80\x80\n"}},
        {"a character cut off by the end", "\xC3\xA9\xC3", {"\xC3\xA9\xC3"}},
        {"two bytes of a mark", "\xEF\xBBg\n", {"\xEF\xBBg\n"}},
        {"one byte of a mark", "\xEF", {"\xEF"}},
        {"a mark later in the file is a character 1252 lacks", "a\n" + Utf8Mark + "b\n",
         {"a\n", "?b\n"}},
        {"only the text before a Ctrl+Z counts", "\xC3\xA9\n\x1A\xE9\n", {"\xE9\n"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Replay(c.content), c.texts) << c.name;
}

TEST_F(NotepadListFilesTest, BytesThatAreNoCharacterBecomeAQuestionMark)
{
    struct Case {
        const char* name;
        std::string content;
        Strings texts;
    };
    const Case cases[] = {
        {"an ANSI byte after a UTF-8 mark", Utf8Mark + "a\xE9" "b\n", {"a?b\n"}},
        {"a UTF-8 character cut off by a line end", Utf8Mark + "a\xC3\nb\n", {"a?\n", "b\n"}},
        {"a UTF-8 character cut off by the end", Utf8Mark + "a\xE2\x82", {"a?"}},
        {"a UTF-16 surrogate without its partner", Utf16File(u"a\xD800" u"b\r\n", false),
         {"a?b\n"}},
        {"a UTF-16 file's odd last byte is dropped", Utf16File(u"a\r\nb", false) + "\x41",
         {"a\n", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Replay(c.content), c.texts) << c.name;
}

}  // namespace
