// The replay's waits in the game. The wait between two chunks: a message sent to a
// window of each thread that runs a window of the game, which returns when that thread
// next pumps its messages, and counts as a frame only when the thread ran one. And,
// for a console whose break keys come as key records (the module's under Wine), a look
// for them in its input while the list runs.
//
// Which threads: every thread with a visible, unowned top-level window of the process
// is asked, and the wait ends when the last of them has answered. The game's own
// window is pumped by the thread that runs its frames, once a frame; an overlay, a
// tool injected beside this module or a helper window of the game's runs on a thread
// of its own that may answer at once. Waiting for all of them lets the slowest, the
// frame thread, set the pace without telling which window is the game's (nothing in a
// window says so for sure): a helper can only slow a replay down, never speed it up.
// The threads are those of the windows found at each wait, so a thread is asked only
// while it has a visible window of this process, and forgotten when it has none.
//
// The frame thread: the process's main thread, the first it started (the thread with
// the earliest creation time), known by its id and creation time together, so an id
// that Windows gave to a new thread, in this process or another, is never taken for
// it. Only it is waited for while it has no window: once seen with one, it is making
// its window again (a video restart, a mode or fullscreen change) and runs no frames
// meanwhile, so the wait goes on until it has one, up to WindowReturnLimitMs. A game
// that never had a window is paced by time.
//
// Modal loops: a thread in a loop of its own (a message box, a dialog, a held title
// bar, a menu) answers every message while its game runs no frame, so its answers
// count only once the loop has ended. The signals, as Windows and Wine both
// give them for the thread's own loops:
// - a message box or dialog owned by the game's window: that window disabled, and an
//   enabled, visible window of the thread owned by it (the box);
// - the move and size loop: GUI_INMOVESIZE from GetGUIThreadInfo;
// - a menu bar, a popup or the system menu: GUI_INMENUMODE (Wine gives it for all
//   three, without GUI_POPUPMENUMODE or GUI_SYSTEMMENUMODE, which Windows adds and are
//   checked too), and, for the moment before Wine sets it, the thread's visible menu
//   window (class #32768).
// A message box with no owner leaves the game's window enabled and is not seen.
#include "lists/ListReplay.h"

#include <windows.h>
#include <tlhelp32.h>

#include <vector>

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
// How often a thread in a modal loop, or a frame thread without its window, is looked
// at again: well under a frame, so the replay goes on in the frame after.
static const DWORD RecheckMs = 10;
// How long the frame thread that had a window may have none before it is taken to
// have given up its window for good: a video restart takes a few seconds, a slow one
// ten or so.
static const DWORD WindowReturnLimitMs = 30000;
// How many threads with windows are asked; more than a game and its helpers have.
static const int MaxGameThreads = 8;

static DWORD frameThread = 0;
static FILETIME frameThreadCreated = {};
// The frame thread was seen with a window: its having none is a window being remade.
static bool frameThreadHadWindow = false;
static LARGE_INTEGER lastFrame = {};
// The console window, asked once a wait: under Wine each call is a round trip to the
// console host, and the windows are looked at many times a wait.
static HWND consoleWindow = nullptr;

static LONGLONG MsSince(const LARGE_INTEGER& then)
{
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return (now.QuadPart - then.QuadPart) * 1000 / frequency.QuadPart;
}

// A running thread of this process: its creation time, false for an id that is not.
static bool RunningThreadOfGame(DWORD thread, FILETIME* created)
{
    const HANDLE handle = OpenThread(THREAD_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, thread);
    if (handle == nullptr)
        return false;
    FILETIME exited, kernel, user;
    const bool ours = GetProcessIdOfThread(handle) == GetCurrentProcessId() &&
                      GetThreadTimes(handle, created, &exited, &kernel, &user) &&
                      WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
    CloseHandle(handle);
    return ours;
}

// The frame thread found again when the one known has ended (or none is known yet):
// the running thread of the process that was made first.
static void FindFrameThread()
{
    FILETIME created;
    if (frameThread != 0 && RunningThreadOfGame(frameThread, &created) &&
        CompareFileTime(&created, &frameThreadCreated) == 0)
        return;
    frameThread = 0;
    frameThreadHadWindow = false;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID != GetCurrentProcessId() ||
            !RunningThreadOfGame(entry.th32ThreadID, &created))
            continue;
        if (frameThread == 0 || CompareFileTime(&created, &frameThreadCreated) < 0) {
            frameThread = entry.th32ThreadID;
            frameThreadCreated = created;
        }
    }
    CloseHandle(snapshot);
}

// The console window is the console host's, not the game's; under Windows it may still
// be reported as this process's, so it is passed over by its handle. Owned and hidden
// windows are dialogs and helpers of a thread already asked, or of none that runs.
static bool IsGameWindow(HWND window)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process == GetCurrentProcessId() && window != consoleWindow &&
           IsWindowVisible(window) && GetWindow(window, GW_OWNER) == nullptr;
}

struct GameThreads {
    DWORD ids[MaxGameThreads];
    int count;
};

static BOOL CALLBACK ListWindowThread(HWND window, LPARAM list)
{
    GameThreads* threads = reinterpret_cast<GameThreads*>(list);
    if (!IsGameWindow(window))
        return TRUE;
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    for (int i = 0; i < threads->count; ++i) {
        if (threads->ids[i] == thread)
            return TRUE;
    }
    if (threads->count < MaxGameThreads)
        threads->ids[threads->count++] = thread;
    return TRUE;
}

static BOOL CALLBACK PickThreadWindow(HWND window, LPARAM found)
{
    if (!IsGameWindow(window))
        return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The thread's visible game window, or none.
static HWND FindThreadWindow(DWORD thread)
{
    HWND found = nullptr;
    EnumThreadWindows(thread, PickThreadWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

struct ModalSigns {
    bool gameWindowDisabled;
    bool ownedDialogUp;
    bool menuUp;
};

static BOOL CALLBACK NoteModalSigns(HWND window, LPARAM signs)
{
    ModalSigns* seen = reinterpret_cast<ModalSigns*>(signs);
    if (!IsWindowVisible(window))
        return TRUE;
    wchar_t name[8];
    if (GetClassNameW(window, name, 8) != 0 && lstrcmpW(name, L"#32768") == 0)
        seen->menuUp = true;
    else if (GetWindow(window, GW_OWNER) != nullptr && IsWindowEnabled(window))
        seen->ownedDialogUp = true;
    else if (IsGameWindow(window) && !IsWindowEnabled(window))
        seen->gameWindowDisabled = true;
    return TRUE;
}

// True while the thread is in a modal loop of its own (see the head of the file).
static bool InModalLoop(DWORD thread)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(thread, &info) &&
        (info.flags & (GUI_INMOVESIZE | GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE)) != 0)
        return true;
    ModalSigns signs = {};
    EnumThreadWindows(thread, NoteModalSigns, reinterpret_cast<LPARAM>(&signs));
    return signs.menuUp || (signs.gameWindowDisabled && signs.ownedDialogUp);
}

enum ThreadAnswer { FrameRan, NoWindow, ListStopped };

// Until the thread has run a frame: its pump answered while it was in no modal loop.
// NoWindow: it has no visible game window (any more); it is not asked this time.
static ThreadAnswer AskGameThread(DWORD thread, const LARGE_INTEGER& waitStarted)
{
    for (;;) {
        if (!KeepWaitingForGame(static_cast<unsigned long>(MsSince(waitStarted))))
            return ListStopped;
        const HWND window = FindThreadWindow(thread);
        if (window == nullptr)
            return NoWindow;
        LARGE_INTEGER asked;
        QueryPerformanceCounter(&asked);
        DWORD_PTR result = 0;
        if (SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, AnswerPollMs, &result) != 0) {
            // The answer may have come from a modal loop's pump, the loop begun by the
            // frame that ran last, or one it is still in: then it is no frame, and the
            // thread is asked again a little later. Looked at only after the answer, so
            // the message goes to the thread as early as it can in a frame.
            if (InModalLoop(thread)) {
                Sleep(RecheckMs);
                continue;
            }
            return FrameRan;
        }
        // Not SMTO_ABORTIFHUNG: a game in a map load counts as hung after five seconds,
        // and giving up then would pour the rest of the list into a buffer nobody runs.
        // A wait that ran out means a long frame, and the thread is asked again; so is
        // one whose window went meanwhile. A call that failed at once with the window
        // still there would only fail again: that thread is paced by time.
        if (IsWindow(window) && MsSince(asked) + 100 < static_cast<LONGLONG>(AnswerPollMs)) {
            Sleep(WindowlessFrameMs);
            return FrameRan;
        }
    }
}

// The frame thread without its window, having had one: until the window is back (true),
// the thread has ended or the limit has passed (true, the thread no longer waited for),
// or the list is stopped (false).
static bool WaitForFrameWindow(const LARGE_INTEGER& waitStarted)
{
    const DWORD lost = GetTickCount();
    for (;;) {
        FILETIME created;
        if (FindThreadWindow(frameThread) != nullptr)
            return true;
        if (!RunningThreadOfGame(frameThread, &created) || GetTickCount() - lost > WindowReturnLimitMs) {
            frameThreadHadWindow = false;
            return true;
        }
        if (!KeepWaitingForGame(static_cast<unsigned long>(MsSince(waitStarted))))
            return false;
        Sleep(RecheckMs);
    }
}

void PrepareGameMessagePumpWait()
{
    FindFrameThread();
}

bool WaitForGameMessagePumps()
{
    LARGE_INTEGER waitStarted;
    QueryPerformanceCounter(&waitStarted);
    consoleWindow = GetConsoleWindow();
    FindFrameThread();
    if (frameThread != 0 && frameThreadHadWindow && FindThreadWindow(frameThread) == nullptr &&
        !WaitForFrameWindow(waitStarted))
        return false;
    GameThreads threads = {};
    EnumWindows(ListWindowThread, reinterpret_cast<LPARAM>(&threads));
    int answered = 0;
    for (int i = 0; i < threads.count; ++i) {
        const ThreadAnswer answer = AskGameThread(threads.ids[i], waitStarted);
        if (answer == ListStopped)
            return false;
        if (answer == FrameRan) {
            ++answered;
            if (threads.ids[i] == frameThread)
                frameThreadHadWindow = true;
        }
    }
    if (answered == 0)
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

// --- The break keys typed into the console input ---

static HANDLE breakKeyInput = nullptr;
// The input is looked at no more often than this: under Wine each look is a round trip
// to the console host, and the wait checks for a stop many times a frame, while a
// key a player presses may well wait a few hundredths of a second.
static const DWORD BreakKeyLookMs = 30;
static DWORD lastBreakKeyLook = 0;

static HANDLE breakKeySignal = nullptr;

void WatchConsoleBreakKeys(void* consoleInput, void* breakSignal)
{
    breakKeyInput = static_cast<HANDLE>(consoleInput);
    breakKeySignal = static_cast<HANDLE>(breakSignal);
}

// Ctrl+C as a key (its character 3) or Ctrl+Break (VK_CANCEL), pressed or let go.
static bool IsBreakKey(const INPUT_RECORD& record)
{
    if (record.EventType != KEY_EVENT)
        return false;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    return key.uChar.UnicodeChar == 3 || key.wVirtualKeyCode == VK_CANCEL;
}

// The input's records, looked at or taken out: as many as wait, however many a player
// typed ahead or pasted during a long list (each character is two).
static std::vector<INPUT_RECORD> waiting;

// Everything that waits in the input now, looked at without taking it. False when the
// input cannot be asked.
static bool PeekWholeInput()
{
    DWORD count = 0;
    waiting.clear();
    if (!GetNumberOfConsoleInputEvents(breakKeyInput, &count))
        return false;
    if (count == 0)
        return true;
    waiting.resize(count);
    DWORD got = 0;
    if (!PeekConsoleInputW(breakKeyInput, waiting.data(), count, &got))
        got = 0;
    waiting.resize(got);
    return got != 0;
}

// Takes out everything that waits, up to the moment the input is found empty, so the
// keys typed while it is taken come in order after the others. A read is asked only for
// records that wait: it never waits for one.
static void TakeWholeInput()
{
    waiting.clear();
    for (;;) {
        DWORD count = 0;
        if (!GetNumberOfConsoleInputEvents(breakKeyInput, &count) || count == 0)
            return;
        const std::size_t taken = waiting.size();
        waiting.resize(taken + count);
        DWORD got = 0;
        if (!ReadConsoleInputW(breakKeyInput, waiting.data() + taken, count, &got))
            got = 0;
        waiting.resize(taken + got);
        if (got == 0)
            return;
    }
}

// A break key waiting in the input stops the list, however much waits ahead of it. It
// is taken out, with everything else put back in order: WriteConsoleInput puts records
// at the end, so the whole input is taken out first and written back without the
// break keys. The keys typed meanwhile still make the next line, and a later list, or
// the next line's read, which ends at a Ctrl+C, is not met by the same key.
static bool TakeBreakKeys()
{
    if (!PeekWholeInput())
        return false;
    bool found = false;
    for (std::size_t i = 0; i < waiting.size() && !found; ++i)
        found = IsBreakKey(waiting[i]) && waiting[i].Event.KeyEvent.bKeyDown;
    if (!found)
        return false;
    TakeWholeInput();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < waiting.size(); ++i) {
        if (!IsBreakKey(waiting[i]))
            waiting[kept++] = waiting[i];
    }
    DWORD written = 0;
    if (kept != 0)
        WriteConsoleInputW(breakKeyInput, waiting.data(), static_cast<DWORD>(kept), &written);
    return true;
}

bool TakeTypedBreakKeys()
{
    // An auto-reset event: the wait that sees it set takes it.
    if (breakKeySignal != nullptr && WaitForSingleObject(breakKeySignal, 0) == WAIT_OBJECT_0)
        return true;
    if (breakKeyInput == nullptr || GetTickCount() - lastBreakKeyLook < BreakKeyLookMs)
        return false;
    lastBreakKeyLook = GetTickCount();
    return TakeBreakKeys();
}
