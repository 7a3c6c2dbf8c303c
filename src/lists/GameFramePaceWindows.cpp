// The list replay's frame wait in the game: a message sent to the game's own window,
// which returns when the game's main thread next pumps its messages.
#include "lists/GameFramePace.h"

#include <windows.h>

// Chunks are sent at least this far apart even when the window answers at once: a
// game that pumps its messages apart from its frames (another thread, or between
// frames) still gets no more than three chunks in a 16 ms frame. It also keeps two
// answers from coming from one pass of the game's message loop.
static const LONGLONG MinimumFrameMs = 8;
// With no window to ask (a dedicated server's console, a game with no window yet), a
// frame is taken to pass every 50 ms: twenty frames a second, a server's usual rate.
static const DWORD WindowlessFrameMs = 50;
// How long one message may wait before the window is checked again. A map load takes
// longer: the wait then goes on for as long as the window exists.
static const UINT AnswerTimeoutMs = 1000;

static HWND gameWindow = nullptr;
static LARGE_INTEGER lastFrame = {};

// The console window is the console host's, not the game's; under Windows it may still
// be reported as this process's, so it is passed over by name. Owned and hidden
// windows are helpers, often run by threads other than the game's main one.
static BOOL CALLBACK PickGameWindow(HWND window, LPARAM found)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || window == GetConsoleWindow() ||
        !IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr)
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

static HWND FindGameWindow()
{
    HWND found = nullptr;
    EnumWindows(PickGameWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

static LONGLONG MsSince(const LARGE_INTEGER& then)
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return (now.QuadPart - then.QuadPart) * 1000 / frequency.QuadPart;
}

// True once the window answered; false when there is no window to ask, or asking
// failed at once for a reason other than a slow game.
static bool WaitForWindowAnswer()
{
    for (;;) {
        if (gameWindow == nullptr || !IsWindow(gameWindow))
            gameWindow = FindGameWindow();  // a game may make its window again
        if (gameWindow == nullptr)
            return false;
        LARGE_INTEGER asked;
        QueryPerformanceCounter(&asked);
        DWORD_PTR result = 0;
        if (SendMessageTimeoutW(gameWindow, WM_NULL, 0, 0, SMTO_NORMAL, AnswerTimeoutMs,
                                &result) != 0)
            return true;
        // Not SMTO_ABORTIFHUNG: a game in a map load counts as hung after five seconds,
        // and giving up then would pour the rest of the list into a buffer nobody runs.
        // A wait that ran out means a long frame, so the window is asked again while
        // it exists; a call that failed at once would only fail again.
        const LONGLONG waited = MsSince(asked);
        if (IsWindow(gameWindow) && waited + 100 < static_cast<LONGLONG>(AnswerTimeoutMs))
            return false;
    }
}

void WaitForGameFrame()
{
    if (!WaitForWindowAnswer())
        Sleep(WindowlessFrameMs);
    if (lastFrame.QuadPart != 0) {
        const LONGLONG since = MsSince(lastFrame);
        if (since < MinimumFrameMs)
            Sleep(static_cast<DWORD>(MinimumFrameMs - since));
    }
    QueryPerformanceCounter(&lastFrame);
}
