// The sign that the game is up, seen from the game's own message pump. The game's
// imports of PeekMessage and GetMessage (A and W) are pointed at small wrappers: each
// calls the real function and then, at most every 100 ms until it is found, looks for
// a visible window of the game. A thread that pumps messages has set up the window
// system (the display driver is loaded) and is outside the loader, so that look can
// wait for nothing the game holds; the drop-in's own thread never calls the window
// system at all. Only the game executable's imports are watched: a start-up stub may
// fill them after the proxy's entry point, so the thread points them again (Repoint).
#include "DropIn.h"
#include "shared/GameProcess.h"

typedef BOOL(WINAPI* PeekMessageFunction)(LPMSG, HWND, UINT, UINT, UINT);
typedef BOOL(WINAPI* GetMessageFunction)(LPMSG, HWND, UINT, UINT);

static PeekMessageFunction realPeekA = nullptr;
static PeekMessageFunction realPeekW = nullptr;
static GetMessageFunction realGetA = nullptr;
static GetMessageFunction realGetW = nullptr;
static volatile LONG windowSeen = 0;
static volatile LONG lastLook = 0;

// On the game's pumping thread, after its call.
static void LookForGameWindow()
{
    if (windowSeen != 0)
        return;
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

// Each entry of the game's import address tables that holds a real pump function is
// pointed at its wrapper; reads and aligned writes only, no lock.
static void PointGameImports()
{
    const struct {
        void* real;
        void* wrapper;
    } swaps[] = {
        {reinterpret_cast<void*>(realPeekA), reinterpret_cast<void*>(WatchedPeekMessageA)},
        {reinterpret_cast<void*>(realPeekW), reinterpret_cast<void*>(WatchedPeekMessageW)},
        {reinterpret_cast<void*>(realGetA), reinterpret_cast<void*>(WatchedGetMessageA)},
        {reinterpret_cast<void*>(realGetW), reinterpret_cast<void*>(WatchedGetMessageW)},
    };
    BYTE* image = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const IMAGE_NT_HEADERS* nt = MainImageHeaders();
    if (nt == nullptr)
        return;
    const IMAGE_DATA_DIRECTORY& directory =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (directory.VirtualAddress == 0)
        return;
    for (const IMAGE_IMPORT_DESCRIPTOR* dll =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(image + directory.VirtualAddress);
         dll->Name != 0; ++dll) {
        for (void** entry = reinterpret_cast<void**>(image + dll->FirstThunk); *entry != nullptr;
             ++entry) {
            for (const auto& swap : swaps) {
                if (swap.real == nullptr || *entry != swap.real)
                    continue;
                DWORD old = 0;
                if (VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &old)) {
                    InterlockedExchangePointer(entry, swap.wrapper);
                    VirtualProtect(entry, sizeof *entry, old, &old);
                }
            }
        }
    }
}

void WatchGameMessagePump()
{
    // Under the loader lock, which the entry point holds already: no wait.
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr)
        return;
    realPeekA = reinterpret_cast<PeekMessageFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "PeekMessageA")));
    realPeekW = reinterpret_cast<PeekMessageFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "PeekMessageW")));
    realGetA = reinterpret_cast<GetMessageFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetMessageA")));
    realGetW = reinterpret_cast<GetMessageFunction>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetMessageW")));
    PointGameImports();
}

void RepointGameMessagePump()
{
    PointGameImports();
}

bool GameWindowSeen()
{
    return windowSeen != 0;
}
