// The stand-in's one way to its window messages, as the variant has it (GamePump.h).
#include "GamePump.h"

#if defined(STANDIN_PUMP_IN_DLL)
// StandInPump.dll's, imported as a windowing library's functions are.
extern "C" __declspec(dllimport) BOOL WINAPI StandInPumpMessage(MSG*, HWND, UINT, UINT, UINT);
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
#else
    return PeekMessageW(message, window, first, last, remove);
#endif
}
