// Reads a file's PE headers before anything is done with it, so that a wrong file is
// reported here and not as a vague failure inside the game.
#include "Loader.h"
#include "shared/GameProcess.h"

// What the headers say; Machine 0 when the file is not a PE image at all.
struct ImageHeaders {
    WORD machine;
    WORD characteristics;
    WORD magic;
    WORD subsystem;
};

static bool ReadImageHeaders(const wchar_t* path, ImageHeaders* headers, DWORD* error)
{
    const HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return false;
    }
    *headers = ImageHeaders{0, 0, 0, 0};
    unsigned char start[4096];
    DWORD got = 0;
    ReadFile(file, start, sizeof start, &got, nullptr);
    CloseHandle(file);
    if (got < 0x40 || start[0] != 'M' || start[1] != 'Z')
        return true;
    const DWORD peOffset = *reinterpret_cast<const DWORD*>(start + 0x3C);
    // Signature, file header (20 bytes) and the optional header's magic.
    if (peOffset > got - 26 || start[peOffset] != 'P' || start[peOffset + 1] != 'E' ||
        start[peOffset + 2] != 0 || start[peOffset + 3] != 0)
        return true;
    const unsigned char* fileHeader = start + peOffset + 4;
    headers->machine = *reinterpret_cast<const WORD*>(fileHeader);
    headers->characteristics = *reinterpret_cast<const WORD*>(fileHeader + 18);
    headers->magic = *reinterpret_cast<const WORD*>(fileHeader + 20);
    // The optional header's Subsystem field sits at the same place in PE32 and PE32+.
    if (peOffset + 4 + 20 + 70 <= got)
        headers->subsystem = *reinterpret_cast<const WORD*>(fileHeader + 20 + 68);
    return true;
}

static bool IsX86Image(const ImageHeaders& headers)
{
    return headers.machine == IMAGE_FILE_MACHINE_I386 &&
           headers.magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC;
}

int CheckDllFile(const wchar_t* path)
{
    ImageHeaders headers;
    DWORD error = 0;
    if (!ReadImageHeaders(path, &headers, &error)) {
        PrintError(L"error: cannot open the DLL %ls (error %lu)", path, error);
        return ExitDllMissing;
    }
    if (headers.machine == 0) {
        PrintError(L"error: %ls is not a Windows DLL", path);
        return ExitNot32BitDll;
    }
    if ((headers.characteristics & IMAGE_FILE_DLL) == 0) {
        PrintError(L"error: %ls is a program, not a DLL", path);
        return ExitNot32BitDll;
    }
    if (headers.machine != IMAGE_FILE_MACHINE_I386) {
        PrintError(L"error: %ls is not a 32-bit x86 DLL (machine 0x%04x)", path, headers.machine);
        return ExitNot32BitDll;
    }
    if (!IsX86Image(headers)) {
        PrintError(L"error: %ls is a broken DLL file (its optional header is not a 32-bit"
                   L" DLL's)",
                   path);
        return ExitNot32BitDll;
    }
    return ExitLoaded;
}

int CheckGameExecutable(const wchar_t* path, bool* console)
{
    ImageHeaders headers;
    DWORD error = 0;
    if (!ReadImageHeaders(path, &headers, &error)) {
        PrintError(L"error: cannot open the game %ls (error %lu)", path, error);
        return ExitLaunchFailed;
    }
    if (headers.machine == 0) {
        PrintError(L"error: %ls is not a Windows program", path);
        return ExitLaunchFailed;
    }
    if ((headers.characteristics & IMAGE_FILE_DLL) != 0) {
        PrintError(L"error: %ls is a DLL, not a program", path);
        return ExitLaunchFailed;
    }
    if (headers.machine != IMAGE_FILE_MACHINE_I386) {
        PrintError(L"error: %ls is not a 32-bit game (machine 0x%04x)", path, headers.machine);
        return ExitNot32BitGame;
    }
    if (!IsX86Image(headers)) {
        PrintError(L"error: %ls is a broken program file (its optional header is not a 32-bit"
                   L" program's)",
                   path);
        return ExitLaunchFailed;
    }
    *console = IsConsoleSubsystem(headers.subsystem);
    return ExitLoaded;
}

bool IsConsoleProgram(const wchar_t* path)
{
    ImageHeaders headers;
    DWORD error = 0;
    return ReadImageHeaders(path, &headers, &error) && IsConsoleSubsystem(headers.subsystem);
}
