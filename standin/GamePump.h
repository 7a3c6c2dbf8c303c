// How the stand-in takes its window messages: PeekMessageW from its own imports, or,
// in the variants for the drop-in, looked up by name (STANDIN_PUMP_BY_LOOKUP) or in a
// DLL of the game's own beside it (STANDIN_PUMP_IN_DLL, StandInPump.dll), as a game on
// a windowing library pumps, or in that DLL loaded later from the game's folder
// (STANDIN_PUMP_IN_LATE_DLL); then the executable imports no pump function at all.
#pragma once

#include <windows.h>

// PeekMessageW, through whichever way the variant pumps.
BOOL PeekGameMessage(MSG* message, HWND window, UINT first, UINT last, UINT remove);
