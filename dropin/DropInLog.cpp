// The drop-in's log: DvarConsole-drop-in.log beside the proxy, made anew at each start
// of the game, one line per event, each also sent to the debugger. It is written with
// plain Kernel32 file calls (no run-time, no window system), so that writing it takes
// no lock the game's start may hold. Lines from two threads may interleave only line-
// wise: each is one append.
#include "DropIn.h"

#include <cwchar>

// As the file system takes it, \\?\ prefixed when long.
static wchar_t logPath[DropInPathCapacity + 8] = L"";

// Appends TEXT to LINE (of CAPACITY characters), cut to fit.
static void Append(wchar_t* line, size_t capacity, const wchar_t* text)
{
    size_t used = std::wcslen(line);
    while (*text != L'\0' && used + 1 < capacity)
        line[used++] = *text++;
    line[used] = L'\0';
}

// Appends VALUE in decimal.
static void AppendNumber(wchar_t* line, size_t capacity, DWORD value)
{
    wchar_t digits[16];
    size_t count = 0;
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value != 0);
    wchar_t text[16];
    for (size_t i = 0; i < count; ++i)
        text[i] = digits[count - 1 - i];
    text[count] = L'\0';
    Append(line, capacity, text);
}

// Appends "HH:MM:SS.mmm " of the local time.
static void AppendTime(wchar_t* line, size_t capacity)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    const WORD parts[] = {now.wHour, now.wMinute, now.wSecond};
    const wchar_t* const after[] = {L":", L":", L"."};
    for (size_t i = 0; i < 3; ++i) {
        if (parts[i] < 10)
            Append(line, capacity, L"0");
        AppendNumber(line, capacity, parts[i]);
        Append(line, capacity, after[i]);
    }
    if (now.wMilliseconds < 100)
        Append(line, capacity, now.wMilliseconds < 10 ? L"00" : L"0");
    AppendNumber(line, capacity, now.wMilliseconds);
    Append(line, capacity, L" ");
}

// One line in UTF-8 at the file's end; the file is left when it cannot be opened.
static void WriteLine(const wchar_t* line, DWORD disposition)
{
    if (logPath[0] == L'\0')
        return;
    static char bytes[4 * (3 * DropInPathCapacity + 200)];  // one writer at a time
    static volatile LONG writing = 0;
    while (InterlockedExchange(&writing, 1) != 0)
        Sleep(0);
    const int length = WideCharToMultiByte(CP_UTF8, 0, line, -1, bytes, sizeof bytes, nullptr,
                                           nullptr);
    const HANDLE file = length <= 1 ? INVALID_HANDLE_VALUE
                                    : CreateFileW(logPath, FILE_APPEND_DATA,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                  disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, bytes, static_cast<DWORD>(length - 1), &written, nullptr);
        CloseHandle(file);
    }
    InterlockedExchange(&writing, 0);
}

void NoteInDropInLog(const wchar_t* what, const wchar_t* detail)
{
    wchar_t line[DropInPathCapacity + 200] = L"";
    AppendTime(line, sizeof line / sizeof line[0]);
    Append(line, sizeof line / sizeof line[0], what);
    if (detail != nullptr && detail[0] != L'\0') {
        Append(line, sizeof line / sizeof line[0], L" ");
        Append(line, sizeof line / sizeof line[0], detail);
    }
    wchar_t debugLine[sizeof line / sizeof line[0] + 32] = L"DvarConsole drop-in: ";
    Append(debugLine, sizeof debugLine / sizeof debugLine[0], line);
    Append(debugLine, sizeof debugLine / sizeof debugLine[0], L"\n");
    OutputDebugStringW(debugLine);
    Append(line, sizeof line / sizeof line[0], L"\r\n");
    WriteLine(line, OPEN_ALWAYS);
}

void JoinDropInLog(const wchar_t* path)
{
    if (std::wcslen(path) < sizeof logPath / sizeof logPath[0])
        std::wmemcpy(logPath, path, std::wcslen(path) + 1);
}

void StartDropInLog(const wchar_t* path, const wchar_t* game, const wchar_t* proxy)
{
    if (std::wcslen(path) >= sizeof logPath / sizeof logPath[0])
        return;
    std::wmemcpy(logPath, path, std::wcslen(path) + 1);
    WriteLine(L"DvarConsole drop-in log, made anew at each start of the game.\r\n",
              CREATE_ALWAYS);
    NoteInDropInLog(L"game:", game);
    NoteInDropInLog(L"loaded as:", proxy);
}
