// Tells a list file's encoding. A file without a mark counts as UTF-8 when its text is
// valid UTF-8 and holds at least one character beyond ASCII, which is how Notepad
// takes such a file when it opens it; anything else is 8-bit text, sent as it is.
#include "lists/ListFileEncoding.h"

#include "lists/Utf8Decoding.h"

#include <cstddef>

static const unsigned char CtrlZ = 0x1A;

// Reads the rest of the file. Only the text before a Ctrl+Z counts: the 8-bit reading
// stops there too (see ListFileReader.cpp).
static bool IsUtf8BeyondAscii(std::FILE* file)
{
    unsigned char buffer[4096];
    Utf8Decoder decoder = {};
    bool beyondAscii = false;
    for (;;) {
        const std::size_t count = std::fread(buffer, 1, sizeof buffer, file);
        for (std::size_t i = 0; i < count; ++i) {
            if (buffer[i] == CtrlZ)
                return beyondAscii && !Utf8CharacterOpen(&decoder);
            unsigned long character = 0;
            const Utf8Step step = DecodeUtf8Byte(&decoder, buffer[i], &character);
            if (step == Utf8Invalid || step == Utf8InvalidBefore)
                return false;
            if (step == Utf8Complete && character >= 0x80)
                beyondAscii = true;
        }
        if (count < sizeof buffer)
            return beyondAscii && !Utf8CharacterOpen(&decoder) && !std::ferror(file);
    }
}

ListFileEncoding ReadListFileEncoding(std::FILE* file)
{
    unsigned char mark[3] = {};
    const std::size_t count = std::fread(mark, 1, sizeof mark, file);
    if (count >= 2 && mark[0] == 0xFF && mark[1] == 0xFE)
        return std::fseek(file, 2, SEEK_SET) == 0 ? Utf16LittleEndian : EightBitText;
    if (count >= 2 && mark[0] == 0xFE && mark[1] == 0xFF)
        return std::fseek(file, 2, SEEK_SET) == 0 ? Utf16BigEndian : EightBitText;
    if (count == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF)
        return Utf8Text;
    std::rewind(file);
    const bool utf8 = IsUtf8BeyondAscii(file);
    std::rewind(file);
    return utf8 ? Utf8Text : EightBitText;
}
