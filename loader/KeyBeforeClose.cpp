// A loader double-clicked in Explorer has a console window of its own, which closes
// with it: its last line would be gone before it could be read. Alone in its console,
// in a window the player sees, it waits for a key first (Ctrl+C counts as one); run
// from a prompt, a script or a terminal, with its input redirected, or started hidden
// by a launcher (no console window, or one shown hidden), it ends at once.
#include "Loader.h"
#include "shared/GameProcess.h"

// Under Wine, a program run from a Unix terminal is alone in its console too (the shell
// is no Windows process), but that console's window is hidden; a console of its own
// has a window the player sees. On Windows being alone is enough: a terminal such as
// Windows Terminal hosts a double-clicked program behind a hidden console window.
static bool AloneInOwnConsoleWindow(HANDLE input)
{
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode))
        return false;  // input is a file, a pipe or absent: nobody to press a key
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) != 1)
        return false;  // a prompt or a script shares the console, and stays open itself
    // A launcher's CREATE_NO_WINDOW leaves the console without a window; SW_HIDE in
    // its start-up information hides the window before anyone sees it.
    const HWND window = GetConsoleWindow();
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);
    if (window == nullptr ||
        ((startup.dwFlags & STARTF_USESHOWWINDOW) != 0 && startup.wShowWindow == SW_HIDE))
        return false;
    return !RunsUnderWine() || IsWindowVisible(window);
}

// Modifier keys alone do not count: switching to the game with Alt+Tab would
// otherwise close the window.
static bool IsClosingKey(const KEY_EVENT_RECORD& key)
{
    if (!key.bKeyDown)
        return false;
    switch (key.wVirtualKeyCode) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_LWIN: case VK_RWIN:
    case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
        return false;
    default:
        return true;
    }
}

void WaitForKeyIfAlone()
{
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (!AloneInOwnConsoleWindow(input))
        return;
    // The title says it too, for a player who comes back from the game to a window
    // among others.
    SetConsoleTitleW(L"DvarConsoleLoader: press a key to close this window");
    PrintInfo(L"Press a key to close this window.");
    FlushConsoleInputBuffer(input);  // keys pressed while it waited for the game
    // Ctrl+C then comes as a key like any other: the handler that stopped the waiting
    // would otherwise swallow it and leave the window open.
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode))
        SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT));
    for (;;) {
        INPUT_RECORD record;
        DWORD read = 0;
        if (!ReadConsoleInputW(input, &record, 1, &read) || read == 0)
            return;
        if (record.EventType == KEY_EVENT && IsClosingKey(record.Event.KeyEvent))
            return;
    }
}
