// The loader's messages: each a whole line, written at once, as UTF-16 to a console
// and as UTF-8 to a pipe or file (what a terminal under Wine shows right).
#include "Loader.h"

#include <cstdarg>
#include <cwchar>
#include <string>

static void WriteLine(DWORD which, const wchar_t* format, va_list arguments)
{
    wchar_t text[2048];
    int length = std::vswprintf(text, 2046, format, arguments);
    if (length < 0)
        length = 0;
    text[length++] = L'\n';

    const HANDLE handle = GetStdHandle(which);
    DWORD written, mode;
    if (GetConsoleMode(handle, &mode)) {
        WriteConsoleW(handle, text, static_cast<DWORD>(length), &written, nullptr);
        return;
    }
    char bytes[8192];
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, bytes, sizeof bytes,
                                         nullptr, nullptr);
    if (size > 0)
        WriteFile(handle, bytes, static_cast<DWORD>(size), &written, nullptr);
}

void PrintError(const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    WriteLine(STD_ERROR_HANDLE, format, arguments);
    va_end(arguments);
}

void PrintInfo(const wchar_t* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    WriteLine(STD_OUTPUT_HANDLE, format, arguments);
    va_end(arguments);
}

const wchar_t* FileNamePart(const wchar_t* path)
{
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p; ++p) {
        if (*p == L'\\' || *p == L'/' || *p == L':')
            name = p + 1;
    }
    return name;
}

std::wstring JoinedNames(const wchar_t* const* names, int count)
{
    std::wstring joined;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            joined += i + 1 < count ? L", " : L" or ";
        joined += FileNamePart(names[i]);
    }
    return joined;
}
