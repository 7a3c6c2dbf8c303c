// List files of players whose ANSI code page is not 1252: Japanese (932), Chinese
// (936, 950), Korean (949) and Cyrillic (1251). Each phrase is saved as an editor of
// such a system saves it, in the ANSI code page and as UTF-8 without a mark; the ANSI
// bytes are made at test time by glibc's iconv(3), whose tables for these code pages
// are Windows' own, and a few are pinned as literals besides. The native twin of the
// ANSI code page is switched per test.
#include "lists/CommandLists.h"
#include "lists/ListFileText.h"

#include "support/ConsoleRun.h"
#include "support/ListFileFixture.h"
#include "support/TempDirectory.h"

#include <iconv.h>

namespace {

using Strings = std::vector<std::string>;

struct CodePage {
    unsigned number;
    const char* iconvName;
};

const CodePage Japanese = {932, "CP932"};
const CodePage SimplifiedChinese = {936, "CP936"};
const CodePage Korean = {949, "CP949"};
const CodePage TraditionalChinese = {950, "CP950"};
const CodePage Western = {1252, "CP1252"};
const CodePage Cyrillic = {1251, "CP1251"};

// A list file's content, replayed in the code page, and the texts the game must get.
struct ReplayCase {
    const char* name;
    const CodePage& codePage;
    std::string content;
    Strings texts;
};

// The UTF-8 text as the code page has it; every character must be in it.
std::string InCodePage(const std::string& utf8, const CodePage& codePage)
{
    const iconv_t converter = iconv_open(codePage.iconvName, "UTF-8");
    EXPECT_NE(converter, reinterpret_cast<iconv_t>(-1)) << codePage.iconvName;
    std::string in = utf8;
    std::string out(in.size() * 2 + 8, '\0');
    char* inNext = in.data();
    std::size_t inLeft = in.size();
    char* outNext = out.data();
    std::size_t outLeft = out.size();
    const std::size_t result = iconv(converter, &inNext, &inLeft, &outNext, &outLeft);
    EXPECT_NE(result, static_cast<std::size_t>(-1)) << utf8 << " in " << codePage.iconvName;
    iconv_close(converter);
    out.resize(out.size() - outLeft);
    return out;
}

std::string Repeated(const std::string& text, std::size_t times)
{
    std::string all;
    for (std::size_t i = 0; i < times; ++i)
        all += text;
    return all;
}

class CodePageListFilesTest : public ListFileFixture {
protected:
    void TearDown() override
    {
        UseAnsiCodePage(1252);
        ListFileFixture::TearDown();
    }

    // Replays the file as "!load4" in the code page; checks it finished and returns
    // the texts the game received.
    Strings Replay(const CodePage& codePage, const std::string& content, std::string* chosen = nullptr)
    {
        UseAnsiCodePage(codePage.number);
        return ReplayListFile(4, content, chosen);
    }
};

// Typical command texts, each saved both ways without a mark: whichever way, the game
// gets the phrase in its ANSI code page. Some ANSI ones are valid UTF-8 as well (936's
// "name 水" and "say 谢谢", 949's "name 창", made of two-byte UTF-8 look-alikes), and
// must still go over as their bytes.
TEST_F(CodePageListFilesTest, APhraseSavedAsAnsiOrAsUtf8ReachesTheGameAsItsAnsiBytes)
{
    struct Case {
        const CodePage& codePage;
        const char* phrase;  // UTF-8
    };
    const Case cases[] = {
        {Japanese, "name 山田太郎"},
        {Japanese, "name さくら"},
        {Japanese, "sv_hostname 東京サーバー"},
        {Japanese, "say こんにちは！"},
        {Japanese, "bind t \"say 了解です\""},
        {Japanese, "name ★忍者★"},
        {Japanese, "name 表示"},  // 表 is 95 5C: a trail byte that is a backslash
        {SimplifiedChinese, "name 水"},
        {SimplifiedChinese, "say 谢谢"},
        {SimplifiedChinese, "name 张伟"},
        {SimplifiedChinese, "sv_hostname 北京服务器"},
        {SimplifiedChinese, "bind t \"say 收到\""},
        {SimplifiedChinese, "say 加油！"},
        {Korean, "name 창"},
        {Korean, "name 김철수"},
        {Korean, "sv_hostname 서울 서버"},
        {Korean, "say 안녕하세요"},
        {Korean, "bind t \"say 알겠습니다\""},
        {TraditionalChinese, "name 水"},
        {TraditionalChinese, "name 陳大文"},
        {TraditionalChinese, "sv_hostname 台北伺服器"},
        {TraditionalChinese, "say 謝謝"},
        {Western, "name Zoë"},
        {Western, "sv_hostname Café München"},
        {Western, "say Olé! 5 €"},
        {Cyrillic, "name Иван"},
        {Cyrillic, "sv_hostname Сервер Москва"},
        {Cyrillic, "bind t \"say Понял\""},
    };
    for (const Case& c : cases) {
        const std::string ansi = InCodePage(c.phrase, c.codePage);
        const Strings expected = {ansi + "\n", "g_speed 1\n"};
        EXPECT_EQ(Replay(c.codePage, ansi + "\r\ng_speed 1\r\n"), expected)
            << c.phrase << " saved in " << c.codePage.number;
        EXPECT_EQ(Replay(c.codePage, std::string(c.phrase) + "\r\ng_speed 1\r\n"), expected)
            << c.phrase << " saved as UTF-8 in " << c.codePage.number;
    }
}

// The faults as players met them, byte for byte, and what the rule gives up.
TEST_F(CodePageListFilesTest, BytesValidBothWaysGoByTheKindOfCharactersTheyHold)
{
    const ReplayCase cases[] = {
        {"936 ANSI water (CB AE)", SimplifiedChinese, "name \xCB\xAE\n", {"name \xCB\xAE\n"}},
        {"949 ANSI Hangul (C3 A2)", Korean, "name \xC3\xA2\n", {"name \xC3\xA2\n"}},
        {"936 UTF-8 water", SimplifiedChinese, "name \xE6\xB0\xB4\n", {"name \xCB\xAE\n"}},
        {"932 UTF-8 day (93 FA)", Japanese, "name \xE6\x97\xA5\n", {"name \x93\xFA\n"}},
        {"932 UTF-8 emoji, which 932 lacks", Japanese, "say \xF0\x9F\x98\x80\n", {"say ??\n"}},
        // A UTF-8 file with a two-byte character is ANSI there: save it with a mark.
        {"936 UTF-8 Latin letter without a mark", SimplifiedChinese, "name Caf\xC3\xA9\n",
         {"name Caf\xC3\xA9\n"}},
        {"936 UTF-8 Latin letter with a mark", SimplifiedChinese,
         "\xEF\xBB\xBFname Caf\xC3\xA9\n", {"name Caf\xA8\xA6\n"}},
        {"1252 UTF-8 Latin letter without a mark", Western, "name Caf\xC3\xA9\n",
         {"name Caf\xE9\n"}},
    };
    for (const ReplayCase& c : cases)
        EXPECT_EQ(Replay(c.codePage, c.content), c.texts) << c.name;
}

// Lists of Chinese, Japanese and Korean players saved as UTF-8 without a mark, as
// Notepad saves them by default: 200 lines and one that holds an everyday sign that
// is a two-byte UTF-8 character (a name's middle dot, degrees, a times sign), or a
// three-byte one outside the East Asian ranges. Read as UTF-8 whatever signs they
// hold; the console says once, before the lines, which way a file that reads both
// ways was read.
TEST_F(CodePageListFilesTest, Utf8WithEastAsianTextIsReadAsUtf8WhateverSignsItHolds)
{
    struct Case {
        const CodePage& codePage;
        const char* line;    // printf format of the 200 lines, UTF-8
        const char* signed_;  // the line with a sign, UTF-8
    };
    const Case cases[] = {
        {SimplifiedChinese, "say 第%d行中文", "sv_hostname 迈克尔·杰克逊"},
        {SimplifiedChinese, "say 第%d行中文", "say 今天 25°C"},
        {SimplifiedChinese, "say 第%d行中文", "bind t \"say 3×3 得 9\""},
        {SimplifiedChinese, "say 第%d行中文", "say ±5 ÷ 2"},
        {Japanese, "say 第%d行の日本語", "say 気温 25°C"},
        {Japanese, "say 第%d行の日本語", "name 3×3 忍者"},
        {Japanese, "say 第%d行の日本語", "say ±¶§"},
        {Korean, "say %d번째 줄 한국어", "sv_hostname 마이클·잭슨"},
        {Korean, "say %d번째 줄 한국어", "say 기온 25°C ×2"},
        {TraditionalChinese, "say 第%d行中文", "name 麥可·傑克森"},
        {TraditionalChinese, "say 第%d行中文", "say 今天 25°C"},
    };
    for (const Case& c : cases) {
        std::string utf8;
        Strings expected;
        for (int i = 1; i <= 200; ++i) {
            char line[128];
            std::snprintf(line, sizeof line, c.line, i);
            utf8 += std::string(line) + "\r\n";
            expected.push_back(InCodePage(line, c.codePage) + "\n");
        }
        utf8 += std::string(c.signed_) + "\r\n";
        expected.push_back(InCodePage(c.signed_, c.codePage) + "\n");
        std::string chosen;
        EXPECT_EQ(Replay(c.codePage, utf8, &chosen), expected) << c.signed_ << " in " << c.codePage.number;
        EXPECT_TRUE(chosen.empty() ||
                    chosen == "CustomDvars4.txt could be UTF-8 or ANSI text: it was read as UTF-8 "
                              "(a file saved with a mark is never guessed).\n")
            << chosen;
        // The sign alone, with no East Asian character, is a two-byte look-alike: ANSI.
        const std::string alone = std::string("name ") + "\xC2\xB7" "\r\n";
        EXPECT_EQ(Replay(c.codePage, alone), Strings({"name \xC2\xB7\n"})) << c.codePage.number;
    }
}

// Which way a file that reads both ways went is said once, before its lines; a file
// that reads only one way, or has a mark, or is in a single-byte code page, is not
// guessed and says nothing.
TEST_F(CodePageListFilesTest, TheConsoleSaysWhichWayAFileThatReadsBothWaysWasRead)
{
    const std::string asUtf8 = "CustomDvars4.txt could be UTF-8 or ANSI text: it was read as UTF-8 "
                               "(a file saved with a mark is never guessed).\n";
    const std::string asAnsi = "CustomDvars4.txt could be UTF-8 or ANSI text: it was read as ANSI "
                               "(a file saved with a mark is never guessed).\n";
    struct Case {
        const char* name;
        const CodePage& codePage;
        std::string content;
        std::string chosen;
    };
    const Case cases[] = {
        {"936 ANSI water (CB AE)", SimplifiedChinese, "name \xCB\xAE\n", asAnsi},
        {"936 ANSI 谢谢 and 水", SimplifiedChinese, "say \xD0\xBB\xD0\xBB\nname \xCB\xAE\n", asAnsi},
        {"949 UTF-8 창창, as ANSI three whole characters", Korean, "say \xEC\xB0\xBD\xEC\xB0\xBD\n", asUtf8},
        {"949 UTF-8 창!, as ANSI a lead byte before a '!'", Korean, "say \xEC\xB0\xBD!\n", ""},
        {"932 UTF-8 day, as ANSI a kanji and a katakana", Japanese, "name \xE6\x97\xA5\n", asUtf8},
        {"936 ANSI 北京, not UTF-8", SimplifiedChinese, "name \xB1\xB1\xBE\xA9\n", ""},
        {"936 UTF-8 with a mark", SimplifiedChinese, "\xEF\xBB\xBFname \xE6\xB0\xB4\n", ""},
        {"936 ASCII", SimplifiedChinese, "name abc\n", ""},
        {"1252 UTF-8 Latin letter", Western, "name Caf\xC3\xA9\n", ""},
    };
    for (const Case& c : cases) {
        std::string chosen;
        Replay(c.codePage, c.content, &chosen);
        EXPECT_EQ(chosen, c.chosen) << c.name;
    }
}

// A 511-byte piece never ends on a lead byte: the character goes to the next piece
// whole. Single-byte characters, in any code page, keep their exact 511-byte pieces.
TEST_F(CodePageListFilesTest, APieceEndsBeforeADoubleByteCharacterThatWouldNotFit)
{
    const std::string day = "\x93\xFA";      // 日 in 932
    const std::string table = "\x95\x5C";    // 表 in 932, its trail byte a backslash
    const std::string water = "\xCB\xAE";    // 水 in 936
    const std::string hangul = "\xC3\xA2";   // 창 in 949
    const std::string kana = "\xB1";         // half-width katakana: one byte in 932
    const ReplayCase cases[] = {
        {"600 bytes of kanji", Japanese, Repeated(day, 300) + "\r\n",
         {Repeated(day, 255), Repeated(day, 45) + "\n"}},
        {"kanji after one ASCII byte fit exactly", Japanese, "x" + Repeated(day, 300) + "\r\n",
         {"x" + Repeated(day, 255), Repeated(day, 45) + "\n"}},
        {"a trail byte that is a backslash", Japanese, Repeated(table, 300) + "\n",
         {Repeated(table, 255), Repeated(table, 45) + "\n"}},
        {"a long line as UTF-8 is cut the same", Japanese,
         "\xEF\xBB\xBF" + Repeated("\xE6\x97\xA5", 300) + "\r\n",
         {Repeated(day, 255), Repeated(day, 45) + "\n"}},
        {"936", SimplifiedChinese, Repeated(water, 300) + "\n",
         {Repeated(water, 255), Repeated(water, 45) + "\n"}},
        {"949", Korean, "g_" + Repeated(hangul, 300) + "\n",
         {"g_" + Repeated(hangul, 254), Repeated(hangul, 46) + "\n"}},
        {"half-width katakana are single bytes", Japanese, Repeated(kana, 600) + "\n",
         {Repeated(kana, 511), Repeated(kana, 89) + "\n"}},
        {"1252 has no lead bytes", Western, Repeated(day, 300) + "\n",
         {Repeated(day, 255) + "\x93", "\xFA" + Repeated(day, 44) + "\n"}},
        {"a lead byte before a line end stands alone", Japanese, "a\x93\r\nb\x93\n\x93",
         {"a\x93\n", "b\x93\n", "\x93"}},
        {"a lead byte before a Ctrl+Z stands alone", Japanese, "a\x93\x1A" "b\n", {"a\x93"}},
    };
    for (const ReplayCase& c : cases)
        EXPECT_EQ(Replay(c.codePage, c.content), c.texts) << c.name;
}

}  // namespace
