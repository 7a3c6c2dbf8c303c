// Tells a list file's encoding from its byte order mark, and skips the mark.
#include "lists/ListFileEncoding.h"

ListFileEncoding SkipByteOrderMark(std::FILE* file)
{
    const int first = std::fgetc(file);
    const int second = first != EOF ? std::fgetc(file) : EOF;
    if (first == 0xFF && second == 0xFE)
        return Utf16LittleEndian;
    if (first == 0xFE && second == 0xFF)
        return Utf16BigEndian;
    if (first == 0xEF && second == 0xBB && std::fgetc(file) == 0xBF)
        return EightBitText;
    std::rewind(file);
    return EightBitText;
}
