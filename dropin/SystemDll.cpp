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
    // Asked for at each of the game's lookups: found once (at the entry point), as the
    // proxy is pinned. Two threads would find the same.
    static HMODULE self = nullptr;  // the module that holds SystemDllName
    if (self == nullptr)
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

// The real address of export INDEX, looked up in the system DLL and kept in its slot;
// null, with the error and the DLL's path (empty when it has none) for the log, when
// the DLL or the export is missing.
static void* FindSystemExport(unsigned index, DWORD* error, wchar_t* path)
{
    const SystemExport& wanted = SystemExports[index];
    path[0] = L'\0';
    HMODULE dll = SystemDllPath(path) ? LoadSystemDll(path) : nullptr;
    FARPROC proc = nullptr;
    if (dll == nullptr)
        path[0] = L'\0';
    else
        proc = GetProcAddress(dll, wanted.name != nullptr ? wanted.name
                                                          : MAKEINTRESOURCEA(wanted.ordinal));
    if (proc == nullptr) {
        *error = GetLastError();
        return nullptr;
    }
    void* address = reinterpret_cast<void*>(reinterpret_cast<UINT_PTR>(proc));
    InterlockedExchangePointer(const_cast<void**>(&SystemExportSlots[index]), address);
    return address;
}

// "NAME" or "ordinal N" of export INDEX, for the log.
static void ExportName(unsigned index, wchar_t* name, size_t capacity)
{
    const SystemExport& wanted = SystemExports[index];
    if (wanted.name == nullptr) {
        std::swprintf(name, capacity, L"ordinal %u", static_cast<unsigned>(wanted.ordinal));
        return;
    }
    size_t length = 0;
    for (const char* c = wanted.name; *c != '\0' && length + 1 < capacity; ++c)
        name[length++] = static_cast<wchar_t>(static_cast<unsigned char>(*c));
    name[length] = L'\0';
}

extern "C" void* __cdecl ResolveSystemExport(unsigned index)
{
    DWORD error = 0;
    wchar_t path[MAX_PATH];
    void* address = FindSystemExport(index, &error, path);
    if (address == nullptr) {
        wchar_t name[64];
        ExportName(index, name, 64);
        wchar_t what[128];
        std::swprintf(what, 128, L"the game's call of %ls ends it (error %lu):", name, error);
        NoteInDropInLog(what, path[0] != L'\0' ? path : L"no system DLL");
        ExitProcess(ERROR_PROC_NOT_FOUND);
    }
    return address;
}

FARPROC LookUpOwnExport(FARPROC found)
{
    unsigned index = 0;
    while (index < SystemExportCount &&
           reinterpret_cast<void*>(SystemExportStubs[index]) != reinterpret_cast<void*>(found))
        ++index;
    if (found == nullptr || index == SystemExportCount ||
        ReadSlot(&SystemExportSlots[index]) != nullptr)
        return found;
    DWORD error = 0;
    wchar_t path[MAX_PATH];
    if (FindSystemExport(index, &error, path) != nullptr)
        return found;
    // Said once per export, however often the game probes it.
    static volatile LONG said[32];
    const LONG bit = 1L << (index % 32);
    if (index >= 32 * 32 || (InterlockedOr(&said[index / 32], bit) & bit) == 0) {
        wchar_t name[64];
        ExportName(index, name, 64);
        wchar_t what[160];
        std::swprintf(what, 160, L"the game looked up %ls, which the system DLL lacks: not"
                      L" found (error %lu), as without the drop-in:", name, error);
        NoteInDropInLog(what, path[0] != L'\0' ? path : L"no system DLL");
    }
    SetLastError(error);
    return nullptr;
}
