// The real system DLL behind the proxy: loaded by its full path in the system folder
// (for a 32-bit process under WOW64 the 32-bit one, as GetSystemDirectory's folder is
// redirected), never by name, which would find the proxy itself in the game's folder.
// It is loaded on the first call of an export, never under the proxy's entry point,
// and kept until the process ends.
#include "DropIn.h"

#include <cwchar>

static std::atomic<HMODULE> systemDll{nullptr};

HMODULE DropInModule()
{
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&systemDll), &self);
    return self;
}

// Null when it cannot be loaded. Two threads may both load it: the second gives its
// extra reference back.
static HMODULE LoadSystemDll()
{
    HMODULE known = systemDll.load();
    if (known != nullptr)
        return known;
    wchar_t path[MAX_PATH];
    const UINT length = GetSystemDirectoryW(path, MAX_PATH);
    if (length == 0 || length + 1 + std::wcslen(SystemDllName) >= MAX_PATH) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    path[length] = L'\\';
    std::wcscpy(path + length + 1, SystemDllName);
    HMODULE loaded = LoadLibraryW(path);
    if (loaded == nullptr)
        return nullptr;
    // A loader that matched the name alone would hand back the proxy: calls would loop.
    if (loaded == DropInModule()) {
        FreeLibrary(loaded);
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    HMODULE expected = nullptr;
    if (!systemDll.compare_exchange_strong(expected, loaded)) {
        FreeLibrary(loaded);
        return expected;
    }
    return loaded;
}

FARPROC SystemDllExport(const char* name, std::atomic<FARPROC>* slot)
{
    const FARPROC known = slot->load();
    if (known != nullptr)
        return known;
    const HMODULE dll = LoadSystemDll();
    if (dll == nullptr)
        return nullptr;
    const FARPROC proc = GetProcAddress(dll, name);
    if (proc != nullptr)
        slot->store(proc);
    return proc;
}
