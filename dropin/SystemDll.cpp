// The real system DLL behind the proxy: loaded by its full path in the system folder
// (for a 32-bit process under WOW64 the 32-bit one, as GetSystemDirectory's folder is
// redirected), never by name, which would find the proxy itself in the game's folder.
// Whatever DLL of that name the system folder holds is the one used (under Proton, its
// d3d9.dll is the translation layer's). It is loaded on the first call of an export,
// never under the proxy's entry point, and kept until the process ends.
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

// The system folder's DLL of the proxy's name, in PATH; false when it does not fit.
static bool SystemDllPath(wchar_t* path)
{
    const size_t length = GetSystemDirectoryW(path, MAX_PATH);
    const size_t nameLength = std::wcslen(SystemDllName);
    if (length == 0 || length + 1 + nameLength >= MAX_PATH)
        return false;
    path[length] = L'\\';
    std::wmemcpy(path + length + 1, SystemDllName, nameLength + 1);
    return true;
}

// Null when it cannot be loaded. Two threads may both load it: the second gives its
// extra reference back.
static HMODULE LoadSystemDll(const wchar_t* path)
{
    HMODULE known = static_cast<HMODULE>(ReadSlot(&systemDll));
    if (known != nullptr)
        return known;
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

extern "C" void* __cdecl ResolveSystemExport(unsigned index)
{
    const SystemExport& wanted = SystemExports[index];
    wchar_t path[MAX_PATH] = L"";
    HMODULE dll = SystemDllPath(path) ? LoadSystemDll(path) : nullptr;
    FARPROC proc = nullptr;
    if (dll != nullptr)
        proc = GetProcAddress(dll, wanted.name != nullptr ? wanted.name
                                                          : MAKEINTRESOURCEA(wanted.ordinal));
    if (proc == nullptr) {
        const DWORD error = GetLastError();
        wchar_t name[64] = L"";
        size_t length = 0;
        for (const char* c = wanted.name; c != nullptr && *c != '\0' && length + 1 < 64; ++c)
            name[length++] = static_cast<wchar_t>(static_cast<unsigned char>(*c));
        name[length] = L'\0';
        wchar_t what[128];
        if (wanted.name != nullptr)
            std::swprintf(what, 128, L"the game's call of %ls ends it (error %lu):", name, error);
        else
            std::swprintf(what, 128, L"the game's call of ordinal %u ends it (error %lu):",
                          static_cast<unsigned>(wanted.ordinal), error);
        NoteInDropInLog(what, dll != nullptr ? path : L"no system DLL");
        ExitProcess(ERROR_PROC_NOT_FOUND);
    }
    void* address = reinterpret_cast<void*>(reinterpret_cast<UINT_PTR>(proc));
    InterlockedExchangePointer(const_cast<void**>(&SystemExportSlots[index]), address);
    return address;
}
