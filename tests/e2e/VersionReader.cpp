// Prints a file's version resource as Windows' file properties read it: the fixed
// file version, then the product name, file description and version strings.
#include <windows.h>

#include <cstdio>
#include <vector>

static void PrintString(const std::vector<char>& data, const char* name)
{
    char query[128];
    std::snprintf(query, sizeof query, "\\StringFileInfo\\040904b0\\%s", name);
    char* value = nullptr;
    UINT length = 0;
    if (VerQueryValueA(data.data(), query, reinterpret_cast<void**>(&value), &length) && length > 0)
        std::printf("%s=%s\n", name, value);
    else
        std::printf("%s missing\n", name);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::printf("usage: version-reader FILE\n");
        return 2;
    }
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
    std::vector<char> data(size);
    if (size == 0 || !GetFileVersionInfoA(argv[1], 0, size, data.data())) {
        std::printf("no version resource (error %lu)\n", GetLastError());
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) &&
        length >= sizeof *fixed) {
        std::printf("FixedFileVersion=%u.%u.%u.%u\n", HIWORD(fixed->dwFileVersionMS),
                    LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS),
                    LOWORD(fixed->dwFileVersionLS));
        std::printf("FileType=%lu\n", fixed->dwFileType);
    }
    for (const char* name : {"ProductName", "FileDescription", "FileVersion", "ProductVersion",
                             "OriginalFilename"})
        PrintString(data, name);
    return 0;
}
