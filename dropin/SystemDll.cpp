// The real system DLL behind the proxy: loaded by its full path in the system folder
// (for a 32-bit process under WOW64 the 32-bit one, as GetSystemDirectory's folder is
// redirected), never by name, which would find the proxy itself in the game's folder.
// It is loaded on the first call of an export, never under the proxy's entry point,
// and kept until the process ends.
#include "DropIn.h"

#include <cwchar>

static void* volatile systemDll = nullptr;

// A read of a slot another thread may be filling, after that thread's writes.
static void* ReadSlot(void* volatile* slot)
{
    return InterlockedCompareExchangePointer(const_cast<void**>(slot), nullptr, nullptr);
}

HMODULE DropInModule()
{
    HMODULE self = nullptr;  // the module that holds SystemDllName
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       SystemDllName, &self);
    return self;
}

// Null when it cannot be loaded. Two threads may both load it: the second gives its
// extra reference back.
static HMODULE LoadSystemDll()
{
    HMODULE known = static_cast<HMODULE>(ReadSlot(&systemDll));
    if (known != nullptr)
        return known;
    wchar_t path[MAX_PATH];
    const size_t length = GetSystemDirectoryW(path, MAX_PATH);
    const size_t nameLength = std::wcslen(SystemDllName);
    if (length == 0 || length + 1 + nameLength >= MAX_PATH) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    path[length] = L'\\';
    std::wmemcpy(path + length + 1, SystemDllName, nameLength + 1);
    HMODULE loaded = LoadLibraryW(path);
    if (loaded == nullptr)
        return nullptr;
    // A loader that matched the name alone would hand back the proxy: calls would loop.
    if (loaded == DropInModule()) {
        FreeLibrary(loaded);
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    void* earlier = InterlockedCompareExchangePointer(const_cast<void**>(&systemDll), loaded, nullptr);
    if (earlier != nullptr) {
        FreeLibrary(loaded);
        return static_cast<HMODULE>(earlier);
    }
    return loaded;
}

FARPROC SystemDllExport(const char* name, ExportSlot* slot)
{
    const FARPROC known = reinterpret_cast<FARPROC>(reinterpret_cast<UINT_PTR>(ReadSlot(slot)));
    if (known != nullptr)
        return known;
    const HMODULE dll = LoadSystemDll();
    if (dll == nullptr)
        return nullptr;
    const FARPROC proc = GetProcAddress(dll, name);
    if (proc != nullptr)
        InterlockedExchangePointer(const_cast<void**>(slot),
                                   reinterpret_cast<void*>(reinterpret_cast<UINT_PTR>(proc)));
    return proc;
}
