// The list replay's frame wait in the game: a message sent to a window of each thread
// that runs a window of the game, which returns when that thread next pumps its
// messages.
//
// Which threads: every thread with a visible, unowned top-level window of the process
// is asked, and the wait ends when the last of them has answered. The game's own
// window is pumped by the thread that runs its frames, once a frame; an overlay, a
// tool injected beside this module or a helper window of the game's runs on a thread
// of its own that may answer at once. Waiting for all of them lets the slowest, the
// frame thread, set the pace without telling which window is the game's (nothing in a
// window says so for sure): a helper can only slow a replay down, never speed it up.
//
// A thread once asked is remembered. When it has no window any more but still runs,
// it is making its window again (a video restart, a mode or fullscreen change) and
// runs no frames meanwhile, so the wait goes on until it has one, up to
// WindowReturnLimitMs; only a game that never had a window is paced by time.
#include "lists/GameFramePace.h"

#include "lists/ListReplayWatch.h"

#include <windows.h>

// Chunks are sent at least this far apart even when the windows answer at once: a
// game that pumps its messages apart from its frames (between frames, or on a thread
// that has no frames) still gets no more than three chunks in a 16 ms frame. It also
// keeps two answers from coming from one pass of the game's message loop.
static const LONGLONG MinimumFrameMs = 8;
// An engine runs its command buffer right after it pumps its messages. A chunk sent
// the moment the pump answers would race that run, and a line's pieces could be split
// between two frames by it; a few ms later the frame is past it (in its game logic or
// drawing), and the whole chunk waits for the next frame's run. Shorter than any
// frame, so it costs no throughput.
static const DWORD FrameRunHeadStartMs = 4;
// With no window to ask (a dedicated server's console, a game with no window yet), a
// frame is taken to pass every 50 ms: twenty frames a second, a server's usual rate.
static const DWORD WindowlessFrameMs = 50;
// How long one message may wait before the wait checks for the player's stop and
// whether the game has answered too long: a frame or a map load may take longer, and
// the same thread is then asked again.
static const UINT AnswerPollMs = 250;
// How long a thread that had a window may have none before it is taken to have given
// up its window for good: a video restart takes a few seconds, a slow one ten or so.
static const DWORD WindowReturnLimitMs = 30000;
// How many threads with windows are asked; more than a game and its helpers have.
static const int MaxGameThreads = 8;

static DWORD gameThreads[MaxGameThreads];
// When each thread was first seen without a window in its current loss of it; 0: it
// has one.
static DWORD windowLostAt[MaxGameThreads];
static int gameThreadCount = 0;
static LARGE_INTEGER lastFrame = {};

// The console window is the console host's, not the game's; under Windows it may still
// be reported as this process's, so it is passed over by its handle. Owned and hidden
// windows are dialogs and helpers of a thread already asked, or of none that runs.
static bool IsGameWindow(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId() && window != GetConsoleWindow() &&
           IsWindowVisible(window) && GetWindow(window, GW_OWNER) == nullptr;
}

static BOOL CALLBACK RememberWindowThread(HWND window, LPARAM)
{
    if (!IsGameWindow(window))
        return TRUE;
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    for (int i = 0; i < gameThreadCount; ++i) {
        if (gameThreads[i] == thread)
            return TRUE;
    }
    if (gameThreadCount < MaxGameThreads) {
        gameThreads[gameThreadCount] = thread;
        windowLostAt[gameThreadCount] = 0;
        ++gameThreadCount;
    }
    return TRUE;
}

// Any top-level window of the thread serves to ask it, a hidden one too: the answer
// comes from the thread's pump either way. A visible game window is taken first.
static BOOL CALLBACK PickThreadWindow(HWND window, LPARAM found)
{
    HWND* picked = reinterpret_cast<HWND*>(found);
    if (window == GetConsoleWindow())
        return TRUE;
    if (IsGameWindow(window)) {
        *picked = window;
        return FALSE;
    }
    if (*picked == nullptr)
        *picked = window;
    return TRUE;
}

static HWND FindThreadWindow(DWORD thread)
{
    HWND found = nullptr;
    EnumThreadWindows(thread, PickThreadWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

static bool ThreadStillRuns(DWORD thread)
{
    const HANDLE handle = OpenThread(SYNCHRONIZE, FALSE, thread);
    if (handle == nullptr)
        return false;
    const bool runs = WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
    CloseHandle(handle);
    return runs;
}

static void ForgetGameThread(int i)
{
    for (int j = i + 1; j < gameThreadCount; ++j) {
        gameThreads[j - 1] = gameThreads[j];
        windowLostAt[j - 1] = windowLostAt[j];
    }
    --gameThreadCount;
}

static LONGLONG MsSince(const LARGE_INTEGER& then)
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return (now.QuadPart - then.QuadPart) * 1000 / frequency.QuadPart;
}

enum ThreadAnswer { ThreadAnswered, ThreadGone, ListStopped };

// Until the thread's pump answers. Gone: the thread has ended, or has had no window
// for longer than the limit; it is not asked again.
static ThreadAnswer AskGameThread(int i, const LARGE_INTEGER& waitStarted)
{
    for (;;) {
        if (!KeepWaitingForGame(static_cast<unsigned long>(MsSince(waitStarted))))
            return ListStopped;
        const HWND window = FindThreadWindow(gameThreads[i]);
        if (window == nullptr) {
            if (!ThreadStillRuns(gameThreads[i]))
                return ThreadGone;
            const DWORD now = GetTickCount();
            if (windowLostAt[i] == 0)
                windowLostAt[i] = now != 0 ? now : 1;
            else if (now - windowLostAt[i] > WindowReturnLimitMs)
                return ThreadGone;
            Sleep(10);
            continue;
        }
        windowLostAt[i] = 0;
        LARGE_INTEGER asked;
        QueryPerformanceCounter(&asked);
        DWORD_PTR result = 0;
        if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, AnswerPollMs, &result) != 0)
            return ThreadAnswered;
        // Not SMTO_ABORTIFHUNG: a game in a map load counts as hung after five seconds,
        // and giving up then would pour the rest of the list into a buffer nobody runs.
        // A wait that ran out means a long frame, and the thread is asked again; so is
        // one whose window went meanwhile. A call that failed at once with the window
        // still there would only fail again: that thread is paced by time.
        if (IsWindow(window) && MsSince(asked) + 100 < static_cast<LONGLONG>(AnswerPollMs)) {
            Sleep(WindowlessFrameMs);
            return ThreadAnswered;
        }
    }
}

bool WaitForGameFrame()
{
    LARGE_INTEGER waitStarted;
    QueryPerformanceCounter(&waitStarted);
    EnumWindows(RememberWindowThread, 0);
    for (int i = 0; i < gameThreadCount;) {
        const ThreadAnswer answer = AskGameThread(i, waitStarted);
        if (answer == ListStopped)
            return false;
        if (answer == ThreadGone)
            ForgetGameThread(i);
        else
            ++i;
    }
    if (gameThreadCount == 0)
        Sleep(WindowlessFrameMs);
    else
        Sleep(FrameRunHeadStartMs);
    if (lastFrame.QuadPart != 0) {
        const LONGLONG since = MsSince(lastFrame);
        if (since < MinimumFrameMs)
            Sleep(static_cast<DWORD>(MinimumFrameMs - since));
    }
    QueryPerformanceCounter(&lastFrame);
    return !ListReplayStopped();
}
