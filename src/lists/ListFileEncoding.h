// How a list file's text is stored, as told by the byte order mark editors such as
// Notepad write at its start.
#pragma once

#include <cstdio>

enum ListFileEncoding {
    EightBitText = 0,       // no mark, or a UTF-8 mark: the bytes are the text
    Utf16LittleEndian = 1,  // FF FE
    Utf16BigEndian = 2      // FE FF
};

// Reads past a byte order mark at the very start of the file. A UTF-8 mark is not part
// of the first command and stays skipped; after a UTF-16 mark the file is at its third
// byte. With no mark the file is back at its start, every byte still to be read.
ListFileEncoding SkipByteOrderMark(std::FILE* file);
