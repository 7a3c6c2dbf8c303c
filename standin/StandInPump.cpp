// StandInPump.dll: the stand-in's own DLL that takes its window messages, as a
// windowing library's DLL beside a game does; the game's executable then imports no
// pump function. It imports user32 alone, so one build serves every variant.
#include <windows.h>

extern "C" __declspec(dllexport) BOOL WINAPI StandInPumpMessage(MSG* message, HWND window,
                                                                 UINT first, UINT last,
                                                                 UINT remove)
{
    return PeekMessageW(message, window, first, last, remove);
}
