// How often the encoding rule for a list file without a byte order mark reads a text
// the wrong way, in the double-byte code pages (932, 936, 949, 950): ANSI text taken
// for UTF-8, and UTF-8 text taken for ANSI. Two kinds of texts, made from a fixed seed:
// random texts of n of the code page's double-byte characters (its user-defined area
// left out), and list lines as
// players write them (chat binds, player and server names, some with an everyday sign:
// a middle dot, degrees, a times sign, curly quotes, dashes), one line alone and lists
// of 20. Each text is told by the module's own rule (ReadListFileEncoding: at least one
// character East Asian) and by the stricter rule that takes a file for UTF-8 only when
// every character beyond ASCII is East Asian. Prints a Markdown table; the figures are
// in docs/design.md.
#include "lists/ListFileText.h"

#include <cstdio>
#include <iconv.h>
#include <random>
#include <string>
#include <vector>

namespace {

struct CodePage {
    unsigned number;
    const char* iconvName;
    std::vector<const char*> words;  // UTF-8
};

// The text converted, or false when the code page lacks one of its characters.
bool Convert(const char* from, const char* to, const std::string& text, std::string* out)
{
    const iconv_t converter = iconv_open(to, from);
    std::string in = text;
    out->assign(in.size() * 4 + 8, '\0');
    char* inNext = in.data();
    std::size_t inLeft = in.size();
    char* outNext = out->data();
    std::size_t outLeft = out->size();
    const bool done = iconv(converter, &inNext, &inLeft, &outNext, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(converter);
    out->resize(out->size() - outLeft);
    return done;
}

// The module's rule on the bytes, held in memory as a file read whole.
bool ReadAsUtf8(const std::string& text)
{
    ListFileBytes bytes = {};
    bytes.whole = reinterpret_cast<unsigned char*>(const_cast<char*>(text.data()));
    bytes.size = text.size();
    bool eitherWay = false;
    return ReadListFileEncoding(&bytes, &eitherWay) == Utf8Text;
}

// The stricter rule: valid UTF-8 beyond ASCII, every such character East Asian.
bool ReadAsUtf8Strict(const std::string& text)
{
    Utf8Decoder decoder = {};
    bool beyondAscii = false;
    for (const char byte : text) {
        unsigned long character = 0;
        const Utf8Step step = DecodeUtf8Byte(&decoder, static_cast<unsigned char>(byte), &character);
        if (step == Utf8Invalid || step == Utf8InvalidBefore)
            return false;
        if (step == Utf8Complete && character >= 0x80) {
            if (!IsEastAsianUtf8Character(character))
                return false;
            beyondAscii = true;
        }
    }
    return beyondAscii && !Utf8CharacterOpen(&decoder);
}

// Wrong readings of the texts: ANSI ones read as UTF-8, UTF-8 ones read as ANSI, by
// the stricter rule and by the module's.
struct Errors {
    unsigned texts = 0;
    unsigned ansiStrict = 0, ansiNow = 0, utf8Strict = 0, utf8Now = 0;
};

void Count(Errors* errors, const std::string& ansi, const std::string& utf8)
{
    ++errors->texts;
    errors->ansiStrict += ReadAsUtf8Strict(ansi);
    errors->ansiNow += ReadAsUtf8(ansi);
    errors->utf8Strict += !ReadAsUtf8Strict(utf8);
    errors->utf8Now += !ReadAsUtf8(utf8);
}

void PrintRow(unsigned codePage, const std::string& texts, const Errors& e)
{
    auto percent = [&](unsigned n) { return 100.0 * n / e.texts; };
    std::printf("| %u | %s | %u | %.2f %% | %.2f %% | %.2f %% | %.2f %% |\n", codePage, texts.c_str(),
                e.texts, percent(e.ansiStrict), percent(e.ansiNow), percent(e.utf8Strict),
                percent(e.utf8Now));
}

// True for the private use characters (U+E000-F8FF) that a code page's user-defined
// area maps to: no player's text holds them.
bool IsPrivateUse(const std::string& utf8)
{
    const unsigned char lead = static_cast<unsigned char>(utf8[0]);
    const unsigned char next = utf8.size() > 1 ? static_cast<unsigned char>(utf8[1]) : 0;
    return lead == 0xEE || (lead == 0xEF && next < 0xA4);
}

// Every double-byte character of the code page but the user-defined ones, as ANSI
// bytes and as UTF-8.
void DoubleByteCharacters(const CodePage& page, std::vector<std::string>* ansi, std::vector<std::string>* utf8)
{
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        if (!IsAnsiLeadByte(static_cast<unsigned char>(lead)))
            continue;
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const std::string bytes = {static_cast<char>(lead), static_cast<char>(trail)};
            std::string character;
            if (Convert(page.iconvName, "UTF-8", bytes, &character) && !character.empty() &&
                static_cast<unsigned char>(character[0]) >= 0x80 && !IsPrivateUse(character)) {
                ansi->push_back(bytes);
                utf8->push_back(character);
            }
        }
    }
}

const char* const Signs[] = {"·", "°", "×", "“", "”", "–", "—", "…", "±", "★"};

// A list line as a player of the code page writes it, in UTF-8.
std::string PlayerLine(const CodePage& page, std::mt19937* random)
{
    auto word = [&]() { return std::string(page.words[(*random)() % page.words.size()]); };
    auto sign = [&]() { return (*random)() % 2 ? std::string(Signs[(*random)() % 10]) : std::string(); };
    switch ((*random)() % 4) {
    case 0:
        return "say " + word() + sign() + word() + "!";
    case 1:
        return "bind " + std::string(1, static_cast<char>('a' + (*random)() % 26)) + " \"say " + word() +
               sign() + " " + word() + "\"";
    case 2:
        return "name " + word() + sign() + word();
    default:
        return "sv_hostname " + word() + word() + " " + sign() + word() + " #" + std::to_string((*random)() % 100);
    }
}

}  // namespace

int main()
{
    const CodePage pages[] = {
        {932, "CP932", {"山田", "太郎", "さくら", "東京", "サーバー", "了解", "こんにちは", "ありがとう",
                        "攻撃", "撤退", "集合", "忍者", "練習", "大会", "初心者", "歓迎", "日本"}},
        {936, "CP936", {"张伟", "王芳", "迈克尔", "杰克逊", "服务器", "北京", "上海", "欢迎", "收到",
                        "谢谢", "加油", "进攻", "撤退", "集合", "狙击手", "战队", "比赛", "高手", "水"}},
        {949, "CP949", {"김철수", "이영희", "서울", "서버", "안녕하세요", "감사합니다", "알겠습니다", "공격",
                        "후퇴", "집합", "연습", "대회", "초보", "환영", "창", "황호"}},
        {950, "CP950", {"陳大文", "台北", "伺服器", "謝謝", "收到", "加油", "進攻", "撤退", "集合", "練習",
                        "比賽", "高手", "新手", "水"}},
    };
    std::printf("| code page | texts | count | ANSI as UTF-8, all East Asian | ANSI as UTF-8, any "
                "| UTF-8 as ANSI, all East Asian | UTF-8 as ANSI, any |\n|---|---|---|---|---|---|---|\n");
    for (const CodePage& page : pages) {
        UseAnsiCodePage(page.number);
        std::mt19937 random(page.number);
        std::vector<std::string> ansiCharacters, utf8Characters;
        DoubleByteCharacters(page, &ansiCharacters, &utf8Characters);
        for (const unsigned length : {1u, 2u, 3u, 6u, 20u}) {
            Errors errors;
            for (int sample = 0; sample < 20000; ++sample) {
                std::string ansi, utf8;
                for (unsigned i = 0; i < length; ++i) {
                    const std::size_t at = random() % ansiCharacters.size();
                    ansi += ansiCharacters[at];
                    utf8 += utf8Characters[at];
                }
                Count(&errors, ansi, utf8);
            }
            PrintRow(page.number, "random, " + std::to_string(length) + " characters", errors);
        }
        for (const unsigned lines : {1u, 20u}) {
            Errors errors;
            for (int sample = 0; sample < 5000; ++sample) {
                std::string utf8, ansi;
                for (unsigned i = 0; i < lines; ++i)
                    utf8 += PlayerLine(page, &random) + "\r\n";
                if (Convert("UTF-8", page.iconvName, utf8, &ansi))
                    Count(&errors, ansi, utf8);
            }
            PrintRow(page.number, lines == 1 ? "player lines, one" : "player lists, 20 lines", errors);
        }
    }
    return 0;
}
