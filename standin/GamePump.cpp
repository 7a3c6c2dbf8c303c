// The stand-in's one way to its window messages, as the variant has it (GamePump.h).
#include "GamePump.h"

#if defined(STANDIN_PUMP_IN_DLL)
// StandInPump.dll's, imported as a windowing library's functions are.
extern "C" __declspec(dllimport) BOOL WINAPI StandInPumpMessage(MSG*, HWND, UINT, UINT, UINT);
#endif

#if defined(STANDIN_PUMP_IN_LATE_DLL)
#include "GameLog.h"

#include <cwchar>

typedef BOOL(WINAPI * PumpFunction)(MSG*, HWND, UINT, UINT, UINT);
// How long the game runs unpumped before it loads its pump: by then the drop-in has
// walked the game's images more than once and found no pump in them.
static const DWORD LatePumpMs = 300;

// StandInPump.dll loaded by its full path in the game's folder and its pump looked up
// (by its stdcall export's name), as an engine loads its windowing library once its
// start-up is done; null without it.
static PumpFunction LoadLatePump()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    wchar_t* last = length != 0 && length < MAX_PATH ? std::wcsrchr(path, L'\\') : nullptr;
    if (last == nullptr || static_cast<size_t>(last + 1 - path) + 16 > MAX_PATH)
        return nullptr;
    std::wcscpy(last + 1, L"StandInPump.dll");
    const HMODULE dll = LoadLibraryW(path);
    const PumpFunction pump =
        dll == nullptr ? nullptr
                       : reinterpret_cast<PumpFunction>(reinterpret_cast<void*>(
                             GetProcAddress(dll, "StandInPumpMessage@20")));
    LogEvent(pump != nullptr ? "pump dll loaded" : "pump dll not loaded");
    return pump;
}
#endif

BOOL PeekGameMessage(MSG* message, HWND window, UINT first, UINT last, UINT remove)
{
#if defined(STANDIN_PUMP_BY_LOOKUP)
    typedef BOOL(WINAPI * PeekFunction)(MSG*, HWND, UINT, UINT, UINT);
    // Looked up at its first use, once the game runs, as an engine binds its functions.
    static PeekFunction peek = nullptr;
    if (peek == nullptr)
        peek = reinterpret_cast<PeekFunction>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "PeekMessageW")));
    return peek(message, window, first, last, remove);
#elif defined(STANDIN_PUMP_IN_DLL)
    return StandInPumpMessage(message, window, first, last, remove);
#elif defined(STANDIN_PUMP_IN_LATE_DLL)
    // No messages until the pump is loaded, once; none at all without it.
    static DWORD firstCall = GetTickCount();
    static PumpFunction pump = nullptr;
    static bool tried = false;
    if (!tried && GetTickCount() - firstCall >= LatePumpMs) {
        tried = true;
        pump = LoadLatePump();
    }
    return pump != nullptr && pump(message, window, first, last, remove);
#else
    return PeekMessageW(message, window, first, last, remove);
#endif
}
