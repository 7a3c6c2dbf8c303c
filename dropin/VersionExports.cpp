// version.dll: the exports of the system's version-information DLL, each handed on to
// it. Without it, every call fails as the real one fails for a file it cannot read.
#include "DropIn.h"

#include <initializer_list>
#include <utility>

const wchar_t SystemDllName[] = L"version.dll";

DROPIN_FORWARD(BOOL, FALSE, GetFileVersionInfoA,
               (LPCSTR file, DWORD handle, DWORD length, LPVOID data), (file, handle, length, data))
DROPIN_FORWARD(BOOL, FALSE, GetFileVersionInfoW,
               (LPCWSTR file, DWORD handle, DWORD length, LPVOID data), (file, handle, length, data))
DROPIN_FORWARD(BOOL, FALSE, GetFileVersionInfoExA,
               (DWORD flags, LPCSTR file, DWORD handle, DWORD length, LPVOID data),
               (flags, file, handle, length, data))
DROPIN_FORWARD(BOOL, FALSE, GetFileVersionInfoExW,
               (DWORD flags, LPCWSTR file, DWORD handle, DWORD length, LPVOID data),
               (flags, file, handle, length, data))
DROPIN_FORWARD(DWORD, 0, GetFileVersionInfoSizeA, (LPCSTR file, LPDWORD handle), (file, handle))
DROPIN_FORWARD(DWORD, 0, GetFileVersionInfoSizeW, (LPCWSTR file, LPDWORD handle), (file, handle))
DROPIN_FORWARD(DWORD, 0, GetFileVersionInfoSizeExA, (DWORD flags, LPCSTR file, LPDWORD handle),
               (flags, file, handle))
DROPIN_FORWARD(DWORD, 0, GetFileVersionInfoSizeExW, (DWORD flags, LPCWSTR file, LPDWORD handle),
               (flags, file, handle))
// Without the real DLL, VerFindFile names no folder: both are given back empty.
template <typename Char>
static DWORD NoFolderFound(Char* curDir, PUINT curLength, Char* destDir, PUINT destLength)
{
    for (auto folder : {std::make_pair(curDir, curLength), std::make_pair(destDir, destLength)}) {
        if (folder.first != nullptr && folder.second != nullptr && *folder.second != 0) {
            folder.first[0] = 0;
            *folder.second = 1;
        }
    }
    return 0;
}

DROPIN_FORWARD(DWORD, NoFolderFound(curDir, curLength, destDir, destLength), VerFindFileA,
               (DWORD flags, LPCSTR file, LPCSTR windowsDir, LPCSTR appDir, LPSTR curDir,
                PUINT curLength, LPSTR destDir, PUINT destLength),
               (flags, file, windowsDir, appDir, curDir, curLength, destDir, destLength))
DROPIN_FORWARD(DWORD, NoFolderFound(curDir, curLength, destDir, destLength), VerFindFileW,
               (DWORD flags, LPCWSTR file, LPCWSTR windowsDir, LPCWSTR appDir, LPWSTR curDir,
                PUINT curLength, LPWSTR destDir, PUINT destLength),
               (flags, file, windowsDir, appDir, curDir, curLength, destDir, destLength))
// VIF_CANNOTREADSRC: nothing was installed.
DROPIN_FORWARD(DWORD, 0x00100000u, VerInstallFileA,
               (DWORD flags, LPCSTR sourceFile, LPCSTR destFile, LPCSTR sourceDir, LPCSTR destDir,
                LPCSTR curDir, LPSTR tempFile, PUINT tempLength),
               (flags, sourceFile, destFile, sourceDir, destDir, curDir, tempFile, tempLength))
DROPIN_FORWARD(DWORD, 0x00100000u, VerInstallFileW,
               (DWORD flags, LPCWSTR sourceFile, LPCWSTR destFile, LPCWSTR sourceDir,
                LPCWSTR destDir, LPCWSTR curDir, LPWSTR tempFile, PUINT tempLength),
               (flags, sourceFile, destFile, sourceDir, destDir, curDir, tempFile, tempLength))
DROPIN_FORWARD(DWORD, 0, VerLanguageNameA, (DWORD language, LPSTR name, DWORD size),
               (language, name, size))
DROPIN_FORWARD(DWORD, 0, VerLanguageNameW, (DWORD language, LPWSTR name, DWORD size),
               (language, name, size))
DROPIN_FORWARD(BOOL, FALSE, VerQueryValueA,
               (LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length),
               (block, subBlock, buffer, length))
DROPIN_FORWARD(BOOL, FALSE, VerQueryValueW,
               (LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, PUINT length),
               (block, subBlock, buffer, length))
