// The sign that the game is up, seen from the game's own message pump, wherever the
// game has it; and the game's lookups by name, which must find in the proxy only what
// the system DLL has. The imports of PeekMessage and GetMessage (A and W) in the game's
// executable and in its own DLLs (GameImages.cpp) are pointed at small wrappers: each
// calls the real function and then, at most every 100 ms until it is found, looks for
// a visible window of the game. Their imports of GetProcAddress are pointed at a
// wrapper too, which hands out the pump's wrappers in place of the real functions, for
// a game that looks its pump up by name. A thread that pumps messages has set up the
// window system (the display driver is loaded) and is outside the loader, so that look
// can wait for nothing the game holds; the drop-in's own thread never calls the window
// system at all. A start-up stub may fill the imports after the proxy's entry point,
// and a DLL may come later, so the thread points them again (Repoint).
#include "DropIn.h"
#include "host/ReadFaultGuard.h"
#include "shared/GameProcess.h"

#include <cstdint>

typedef BOOL(WINAPI* PeekMessageFunction)(LPMSG, HWND, UINT, UINT, UINT);
typedef BOOL(WINAPI* GetMessageFunction)(LPMSG, HWND, UINT, UINT);
typedef FARPROC(WINAPI* GetProcAddressFunction)(HMODULE, LPCSTR);

static PeekMessageFunction realPeekA = nullptr;
static PeekMessageFunction realPeekW = nullptr;
static GetMessageFunction realGetA = nullptr;
static GetMessageFunction realGetW = nullptr;
// Kernel32's, and KernelBase's for a game that imports it from there (an API set).
static GetProcAddressFunction realLookUp = nullptr;
static GetProcAddressFunction realBaseLookUp = nullptr;
static volatile LONG windowSeen = 0;
static volatile LONG pumpCalled = 0;
static volatile LONG lastLook = 0;

// On the game's pumping thread, after its call.
static void LookForGameWindow()
{
    if (windowSeen != 0)
        return;
    if (pumpCalled == 0)
        InterlockedExchange(&pumpCalled, 1);
    const LONG now = static_cast<LONG>(GetTickCount());
    const LONG last = lastLook;
    if (last != 0 && static_cast<DWORD>(now - last) < GameUpPollMs)
        return;
    if (InterlockedCompareExchange(&lastLook, now == 0 ? 1 : now, last) != last)
        return;  // another pumping thread looks now
    if (ProcessHasVisibleWindow(GetCurrentProcessId()))
        InterlockedExchange(&windowSeen, 1);
}

static BOOL WINAPI WatchedPeekMessageA(LPMSG m, HWND w, UINT first, UINT last, UINT remove)
{
    const BOOL result = realPeekA(m, w, first, last, remove);
    LookForGameWindow();
    return result;
}
static BOOL WINAPI WatchedPeekMessageW(LPMSG m, HWND w, UINT first, UINT last, UINT remove)
{
    const BOOL result = realPeekW(m, w, first, last, remove);
    LookForGameWindow();
    return result;
}
static BOOL WINAPI WatchedGetMessageA(LPMSG m, HWND w, UINT first, UINT last)
{
    const BOOL result = realGetA(m, w, first, last);
    LookForGameWindow();
    return result;
}
static BOOL WINAPI WatchedGetMessageW(LPMSG m, HWND w, UINT first, UINT last)
{
    const BOOL result = realGetW(m, w, first, last);
    LookForGameWindow();
    return result;
}

static FARPROC WINAPI WatchedGetProcAddress(HMODULE module, LPCSTR name);
static FARPROC WINAPI WatchedBaseGetProcAddress(HMODULE module, LPCSTR name);

// A real function of the pump or the lookup and its wrapper.
struct Swap {
    void* real;
    void* wrapper;
};

// The table, made anew at each use: the real functions are filled at the entry point.
static int Swaps(Swap* swaps)
{
    const Swap all[] = {
        {reinterpret_cast<void*>(realPeekA), reinterpret_cast<void*>(WatchedPeekMessageA)},
        {reinterpret_cast<void*>(realPeekW), reinterpret_cast<void*>(WatchedPeekMessageW)},
        {reinterpret_cast<void*>(realGetA), reinterpret_cast<void*>(WatchedGetMessageA)},
        {reinterpret_cast<void*>(realGetW), reinterpret_cast<void*>(WatchedGetMessageW)},
        {reinterpret_cast<void*>(realLookUp), reinterpret_cast<void*>(WatchedGetProcAddress)},
        {reinterpret_cast<void*>(realBaseLookUp),
         reinterpret_cast<void*>(WatchedBaseGetProcAddress)},
    };
    int count = 0;
    for (const Swap& swap : all) {
        if (swap.real != nullptr)
            swaps[count++] = swap;
    }
    return count;
}

// What the game gets for FOUND: the wrapper of a function watched, else FOUND itself.
static FARPROC Watched(FARPROC found)
{
    Swap swaps[6];
    const int count = Swaps(swaps);
    for (int i = 0; i < count; ++i) {
        if (reinterpret_cast<void*>(found) == swaps[i].real)
            return reinterpret_cast<FARPROC>(swaps[i].wrapper);
    }
    return found;
}

// A lookup in one of our drop-ins finds only what the system DLL has, as without it.
static FARPROC WINAPI WatchedGetProcAddress(HMODULE module, LPCSTR name)
{
    FARPROC found = realLookUp(module, name);
    return CheckDropInLookUp(module, &found) ? found : Watched(found);
}
static FARPROC WINAPI WatchedBaseGetProcAddress(HMODULE module, LPCSTR name)
{
    FARPROC found = realBaseLookUp(module, name);
    return CheckDropInLookUp(module, &found) ? found : Watched(found);
}

// The rights of a page with writing added and the others kept: a page that also holds
// code stays runnable while an entry on it is changed. Zero for a guard page, left be.
static DWORD WritableRights(DWORD rights)
{
    if ((rights & PAGE_GUARD) != 0)
        return 0;
    const DWORD modifiers = rights & (PAGE_NOCACHE | PAGE_WRITECOMBINE);
    switch (rights & 0xFF) {
    case PAGE_READONLY:
        return PAGE_READWRITE | modifiers;
    case PAGE_EXECUTE:
    case PAGE_EXECUTE_READ:
        return PAGE_EXECUTE_READWRITE | modifiers;
    case PAGE_READWRITE:
    case PAGE_WRITECOPY:
    case PAGE_EXECUTE_READWRITE:
    case PAGE_EXECUTE_WRITECOPY:
        return rights;
    default:
        return 0;
    }
}

// ENTRY pointed at WRAPPER, the page's rights as they were.
static void PointEntry(void** entry, void* wrapper)
{
    MEMORY_BASIC_INFORMATION page;
    if (VirtualQuery(entry, &page, sizeof page) == 0 || page.State != MEM_COMMIT)
        return;
    const DWORD writable = WritableRights(page.Protect);
    if (writable == 0)
        return;
    DWORD old = 0;
    if (writable == page.Protect) {
        InterlockedExchangePointer(entry, wrapper);
    } else if (VirtualProtect(entry, sizeof *entry, writable, &old)) {
        InterlockedExchangePointer(entry, wrapper);
        VirtualProtect(entry, sizeof *entry, old, &old);
    }
}

// Each entry of IMAGE's import address tables that holds a real function watched is
// pointed at its wrapper; reads and aligned writes only, no lock.
static void PointImportsIn(void* module)
{
    Swap swaps[6];
    const int count = Swaps(swaps);
    BYTE* image = static_cast<BYTE*>(module);
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0)
        return;
    for (const IMAGE_IMPORT_DESCRIPTOR* dll =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(image + directory.VirtualAddress);
         dll->Name != 0; ++dll) {
        for (void** entry = reinterpret_cast<void**>(image + dll->FirstThunk); *entry != nullptr;
             ++entry) {
            for (int i = 0; i < count; ++i) {
                if (*entry == swaps[i].real)
                    PointEntry(entry, swaps[i].wrapper);
            }
        }
    }
}

// The walk guarded: a start-up stub may have freed or protected the tables it read, or
// a DLL may be unloaded under it; a read that faults ends the walk, not the game.
static void PointImportsOf(HMODULE module)
{
    std::uintptr_t fault = 0;
    ArmReadFaults();
    RunCatchingReadFaults(PointImportsIn, module, 0, UINTPTR_MAX, &fault);
    DisarmReadFaults();
}

template <typename Function>
static Function Export(HMODULE dll, const char* name)
{
    if (dll == nullptr)
        return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

void WatchGameLookUps(const wchar_t* gameFolder)
{
    // Under the loader lock, which the entry point holds already: no wait.
    realLookUp = Export<GetProcAddressFunction>(GetModuleHandleW(L"kernel32.dll"),
                                                "GetProcAddress");
    realBaseLookUp = Export<GetProcAddressFunction>(GetModuleHandleW(L"kernelbase.dll"),
                                                    "GetProcAddress");
    if (realBaseLookUp == realLookUp)
        realBaseLookUp = nullptr;
    FindGameImages(gameFolder);
    ForEachGameImage(PointImportsOf);
}

void WatchGameMessagePump()
{
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr)
        return;
    realPeekA = Export<PeekMessageFunction>(user32, "PeekMessageA");
    realPeekW = Export<PeekMessageFunction>(user32, "PeekMessageW");
    realGetA = Export<GetMessageFunction>(user32, "GetMessageA");
    realGetW = Export<GetMessageFunction>(user32, "GetMessageW");
    ForEachGameImage(PointImportsOf);
}

void RepointGameMessagePump()
{
    ForEachGameImage(PointImportsOf);
}

bool GameWindowSeen()
{
    return windowSeen != 0;
}

bool GamePumpCallSeen()
{
    return pumpCalled != 0;
}
