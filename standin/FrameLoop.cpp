// The stand-in game's window and frame pacing. A real engine's main thread pumps its
// window's messages once a frame and runs one frame about every 16 ms; a module that
// holds it up shows as a long gap between frames.
#include "FrameLoop.h"
#include "GamePump.h"

#include <windows.h>

static unsigned frameMs = 16;
static HWND gameWindow = nullptr;
static bool windowClosed = false;
static LARGE_INTEGER frequency, frameStarted, windowOpened;
static void (*slowFrameReport)(unsigned gapMs, unsigned atMs) = nullptr;
static unsigned long long longestGapTicks = 0;

// The frame times kept for --frame-times: every gap between frames, in µs, with the
// bytes the frame before it ran, and when the window was shown by the wall clock (µs
// since 1970, the clock a watcher outside shares).
static const unsigned MaxFrameTimes = 400000;
static unsigned* frameTimes = nullptr;  // pairs: gap, bytes
static unsigned frameTimeCount = 0;
static unsigned frameBytesRan = 0;
static unsigned long long windowShownUnixUs = 0;

#ifdef STANDIN_WINDOWED
static unsigned long long UnixMicroseconds()
{
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    const unsigned long long ticks =
        (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return (ticks - 116444736000000000ull) / 10;
}
#endif

#ifdef STANDIN_WINDOWED
// Set while the window is destroyed for a video restart, which does not end the game.
static bool restarting = false;

static LRESULT CALLBACK GameWindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_CLOSE) {
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        if (restarting)
            return 0;
        windowClosed = true;
        PostQuitMessage(0);
        return 0;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        const char text[] = "Stand-in game: its console is the window titled Corvel's Console.";
        TextOutA(dc, 10, 10, text, sizeof text - 1);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}
#endif

static bool windowHidden = false;

void SetGameWindowHidden(bool hidden)
{
    windowHidden = hidden;
}

// The window's class is registered once; a restart only makes a new window of it.
static void CreateGameWindow()
{
#ifdef STANDIN_WINDOWED
    static bool registered = false;
    if (!registered) {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = GameWindowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = L"StandInGameWindow";
        RegisterClassW(&windowClass);
        registered = true;
    }
    gameWindow = CreateWindowExW(0, L"StandInGameWindow", L"Stand-in Game", WS_OVERLAPPEDWINDOW,
                                 CW_USEDEFAULT, CW_USEDEFAULT, 640, 480, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    if (!windowHidden) {
        ShowWindow(gameWindow, SW_SHOW);
        UpdateWindow(gameWindow);
        if (windowShownUnixUs == 0)
            windowShownUnixUs = UnixMicroseconds();
    }
#endif
}

void OpenGameWindow()
{
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&frameStarted);
    windowOpened = frameStarted;
    CreateGameWindow();
}

// As an engine's video restart: the old window goes before the new one is made, and
// the main thread is busy in between (the renderer and its resources made again).
void RestartGameWindow(unsigned ms)
{
#ifdef STANDIN_WINDOWED
    restarting = true;
    DestroyWindow(gameWindow);
    restarting = false;
    gameWindow = nullptr;
#endif
    Sleep(ms);
    CreateGameWindow();
}

bool PumpGameMessages()
{
    MSG message;
    while (gameWindow != nullptr && PeekGameMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT)
            windowClosed = true;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return !windowClosed;
}

void SetFrameMs(unsigned ms)
{
    frameMs = ms;
}

// Sleeps without answering the window: messages wait for the next frame's pump, as an
// engine's do, so a message sent to the window returns at most once a frame.
void WaitForNextFrame()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const unsigned long long elapsedMs =
        static_cast<unsigned long long>(now.QuadPart - frameStarted.QuadPart) * 1000 /
        static_cast<unsigned long long>(frequency.QuadPart);
    if (frameTimes != nullptr) {
        // Kept for the benchmarks: the frame ends on its time to the tick, the last
        // millisecond yielded away, so that a frame that ran commands is not taken
        // for a late one (a sleep from the elapsed whole milliseconds oversleeps by
        // the part of one that was cut off: up to 1 ms a frame that did work).
        const unsigned long long ticksPerMs = static_cast<unsigned long long>(frequency.QuadPart) / 1000;
        const unsigned long long due = static_cast<unsigned long long>(frameStarted.QuadPart) + frameMs * ticksPerMs;
        const unsigned long long at = static_cast<unsigned long long>(now.QuadPart);
        if (at + 2 * ticksPerMs < due)
            Sleep(static_cast<DWORD>((due - at) / ticksPerMs - 1));
        do {
            Sleep(0);
            QueryPerformanceCounter(&now);
        } while (static_cast<unsigned long long>(now.QuadPart) < due);
    } else if (elapsedMs < frameMs) {
        Sleep(static_cast<DWORD>(frameMs - elapsedMs));
    }
    QueryPerformanceCounter(&now);
    const unsigned long long gap = static_cast<unsigned long long>(now.QuadPart - frameStarted.QuadPart);
    if (gap > longestGapTicks)
        longestGapTicks = gap;
    if (frameTimes != nullptr && frameTimeCount < MaxFrameTimes) {
        frameTimes[2 * frameTimeCount] = static_cast<unsigned>(
            gap * 1000000 / static_cast<unsigned long long>(frequency.QuadPart));
        frameTimes[2 * frameTimeCount + 1] = frameBytesRan;
        ++frameTimeCount;
    }
    frameBytesRan = 0;
    const unsigned long long ticksPerMs = static_cast<unsigned long long>(frequency.QuadPart) / 1000;
    if (slowFrameReport != nullptr && gap > 100 * ticksPerMs)
        slowFrameReport(static_cast<unsigned>(gap / ticksPerMs),
                        static_cast<unsigned>((now.QuadPart - windowOpened.QuadPart) / ticksPerMs));
    frameStarted = now;
}

void ReportSlowFrames(void (*report)(unsigned gapMs, unsigned atMs))
{
    slowFrameReport = report;
}

void KeepFrameTimes()
{
    frameTimes = static_cast<unsigned*>(
        VirtualAlloc(nullptr, 2 * MaxFrameTimes * sizeof *frameTimes, MEM_COMMIT, PAGE_READWRITE));
}

void NoteFrameBytes(unsigned long bytes)
{
    frameBytesRan = static_cast<unsigned>(bytes);
}

void WriteFrameTimes(const char* path)
{
    const HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    char line[64];
    DWORD written;
    int length = wsprintfA(line, "shown unix_us=%I64u\n", windowShownUnixUs);
    WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
    for (unsigned i = 0; frameTimes != nullptr && i < frameTimeCount; ++i) {
        length = wsprintfA(line, "%u %u\n", frameTimes[2 * i], frameTimes[2 * i + 1]);
        WriteFile(file, line, static_cast<DWORD>(length), &written, nullptr);
    }
    CloseHandle(file);
}

unsigned LongestFrameGapMs()
{
    return static_cast<unsigned>(longestGapTicks * 1000 /
                                 static_cast<unsigned long long>(frequency.QuadPart));
}

#ifdef STANDIN_WINDOWED
static BOOL CALLBACK FindMessageBox(HWND window, LPARAM found)
{
    wchar_t name[16];
    if (GetClassNameW(window, name, 16) != 0 && lstrcmpW(name, L"#32770") == 0) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// Ends the modal loop the main thread is in; a timer's procedure runs inside any loop
// that dispatches messages, as a message box's and the move loop's do.
static void CALLBACK EndModalLoop(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindMessageBox, reinterpret_cast<LPARAM>(&box));
    if (box != nullptr)
        EndDialog(box, IDOK);
    else
        PostMessageW(gameWindow, WM_KEYDOWN, VK_ESCAPE, 0);
}
#endif

// A message box owned by the game's window, on the main thread: its own loop answers
// every message while the game runs no frame; closed after the time given.
void ShowMessageBox(unsigned ms)
{
#ifdef STANDIN_WINDOWED
    SetTimer(nullptr, 0, ms, EndModalLoop);
    MessageBoxW(gameWindow, L"The stand-in game's warning.", L"Stand-in Game", MB_OK);
#else
    Sleep(ms);
#endif
}

// The move loop of a title bar held by the player: SC_MOVE from the keyboard, which
// Wine runs itself without a window manager (a move from the mouse, SC_MOVE|HTCAPTION,
// ends at once there without a button held); Escape, posted after the time given,
// ends it as a player's Escape would.
void RunMoveLoop(unsigned ms)
{
#ifdef STANDIN_WINDOWED
    SetTimer(nullptr, 0, ms, EndModalLoop);
    SendMessageW(gameWindow, WM_SYSCOMMAND, SC_MOVE, 0);
#else
    Sleep(ms);
#endif
}

// A map load: the main thread busy for the time given, running no frame and answering
// no message.
void HoldMainThread(unsigned ms)
{
    Sleep(ms);
}

unsigned GameClockMs()
{
    if (frequency.QuadPart == 0)
        return 0;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<unsigned>(static_cast<unsigned long long>(now.QuadPart - windowOpened.QuadPart) *
                                 1000 / static_cast<unsigned long long>(frequency.QuadPart));
}
