// How a list file's text is stored: told by the byte order mark that editors such as
// Notepad write at its start, or, with none, by whether the bytes are UTF-8.
#pragma once

#include <cstdio>

enum ListFileEncoding {
    EightBitText = 0,       // no mark, and not UTF-8 beyond ASCII: the bytes are the text
    Utf8Text = 1,           // EF BB BF, or no mark and valid UTF-8 beyond ASCII
    Utf16LittleEndian = 2,  // FF FE
    Utf16BigEndian = 3      // FE FF
};

// The file is open in binary at its start. Leaves it just past the byte order mark, or
// at its start when it has none. A file with no mark is read through once, in a small
// buffer, up to its end, its first Ctrl+Z byte (the end of its text) or its first byte
// that cannot be UTF-8, whichever comes first.
ListFileEncoding ReadListFileEncoding(std::FILE* file);
