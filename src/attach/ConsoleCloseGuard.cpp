// Takes the close command away from the console window, so that the player minimises
// it instead of closing it: closing a console ends every process attached to it, and
// the game is one of them.
#include "console/ConsolePlatform.h"

#include <windows.h>

// No control handler can save the game from a closed console window: the system ends
// the process once the handler returns. Without SC_CLOSE in its system menu, the
// window's close button and Alt+F4 do nothing. True only when the menu is seen without
// the command afterwards: under Wine the window belongs to the console host's process,
// whose system menu cannot be reached from here, and a console drawn by a terminal
// program has a hidden stand-in window whose menu closes nothing.
//
// Under Wine (8.0) nothing from the game's side keeps the window: Wine's console host
// destroys it on the window manager's close and exits, and Wine then ends every process
// attached to that console. GetSystemMenu of the host's window returns null here;
// another process's window class cannot be changed; FreeConsole ends the console at
// once and leaves no handle that still reads it; a disabled window (EnableWindow) does
// ignore the close, but once the player has switched away it takes no keys again.
bool DisableConsoleClose()
{
    const HWND window = GetConsoleWindow();
    if (window == nullptr || !IsWindowVisible(window))
        return false;
    const HMENU menu = GetSystemMenu(window, FALSE);
    if (menu == nullptr)
        return false;
    DeleteMenu(menu, SC_CLOSE, MF_BYCOMMAND);
    return GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) == static_cast<UINT>(-1);
}
