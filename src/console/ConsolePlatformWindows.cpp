// The console loop's platform needs on Windows. The module gets a console and streams
// of its own on it, and leaves the game's standard handles and its run-time's standard
// streams as the game had them; a console the game has is the module's too, save a
// Unix terminal's in a windowed game. Under Wine the module's own console is kept by a
// process of its own, never attached to the game (ConsoleKeeperProcess.cpp). Typed
// lines are read as the console's UTF-16 text and handed on in the system's ANSI code
// page, the one the game's text is in. The console window's close command is taken
// away where the game would end with it.
#include "console/ConsolePlatform.h"
#include "console/ConsoleKeeperProcess.h"
#include "lists/ListFileText.h"
#include "lists/ListReplay.h"
#include "shared/GameProcess.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <string>

// Ctrl+C and Ctrl+Break in our console would otherwise end the whole game. They stop
// a list being replayed (on this handler's own thread: the replay sees it at its next
// frame wait); at the prompt they do nothing. Under Wine the module's console has no
// processed input and they arrive as keys instead (see KeepBreakKeysAsKeys).
static BOOL WINAPI StopListOnBreakKeys(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    StopListReplay();
    return TRUE;
}

static const DWORD StandardHandleIds[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE,
                                           STD_ERROR_HANDLE};

static void ProtectFromClose(const HANDLE* handles, int count, bool protect)
{
    for (int i = 0; i < count; ++i) {
        if (handles[i] != nullptr && handles[i] != INVALID_HANDLE_VALUE)
            SetHandleInformation(handles[i], HANDLE_FLAG_PROTECT_FROM_CLOSE,
                                 protect ? HANDLE_FLAG_PROTECT_FROM_CLOSE : 0);
    }
}

static HANDLE OpenConsoleDevice(const wchar_t* name)
{
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

// A console that is a Unix terminal's: Wine's console host runs it in its terminal mode,
// where the terminal draws the text, so the console has no font (0 by 0). A console Wine
// shows in a window has one (8 by 16), its window hidden or not; so has the console a
// windowed game makes itself with AllocConsole, the only way it gets one.
static bool IsUnixTerminalConsole()
{
    if (!RunsUnderWine())
        return false;
    const HANDLE screen = OpenConsoleDevice(L"CONOUT$");
    if (screen == INVALID_HANDLE_VALUE)
        return false;
    CONSOLE_FONT_INFO font;
    const bool fontless = GetCurrentConsoleFont(screen, FALSE, &font) &&
                          font.dwFontSize.X == 0 && font.dwFontSize.Y == 0;
    CloseHandle(screen);
    return fontless;
}

// Signalled by the console's keeper for a break key the console signalled, or a
// Ctrl+Break it saw in the keyboard's raw input; null without a keeper.
static HANDLE signalledBreak = nullptr;

// Wine 10's console host turns Ctrl+Break into CTRL_BREAK_EVENT while the input has
// ENABLE_PROCESSED_INPUT, and its server sends that event as SIGQUIT to the first
// thread of every process on the console: Wine's signal to end a thread, so with the
// module's console in the game the game's main thread would end and no handler run.
// Without processed input both keys are key records: Ctrl+C ends the line being read
// (ReadConsoleLine); Ctrl+Break (VK_CANCEL) is passed over by the line editing, and the
// keeper, which sees it in the keyboard's raw input, has the read end as at Ctrl+C; and
// during a replay the stop flag finds either in the input (ListReplayWaitWindows.cpp),
// or the keeper's signal of a break the console sent as a signal after all. Wine's line
// editing works the same without it (keys, history, Backspace), while Windows' would
// hand Backspace over as a character; and Windows calls the handler for both keys, so
// there processed input stays on. A console game's own console is the game's to set.
static void KeepBreakKeysAsKeys(HANDLE input)
{
    DWORD mode = 0;
    if (!RunsUnderWine() || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode))
        return;
    SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT));
    WatchConsoleBreakKeys(input, signalledBreak);
}

// Wine's console host takes a Unix terminal into raw mode only once the console's input
// is first asked for. Until then the terminal edits and echoes what is typed itself, so
// a line typed as soon as the banner shows would be seen twice, its Enter a line feed.
// A look at the input, which takes nothing from it, has the host take the terminal
// before anything is shown. On any other console, or a pipe or a file, the look does
// nothing, so it is not worth telling a terminal's console apart first.
static void TakeTerminalInputNow(HANDLE input)
{
    INPUT_RECORD record;
    DWORD count = 0;
    if (input != INVALID_HANDLE_VALUE)
        PeekConsoleInputW(input, &record, 1, &count);
}

// A windowed game never inherits a console on Windows: one it has, it made itself (under
// Windows Terminal its window is never visible), and it is used as it is. Wine 8 attaches
// a windowed game started from a terminal to that terminal (Wine 10 gives it no console).
// There the module would print into the player's shell, and a game run in the
// background would be stopped by the terminal as soon as it read. So the module leaves
// that console, and only that one, and opens its own. FreeConsole may close the
// standard handles it made for the process, which the game's run-time holds, so they are
// kept open. (Wine's console handles follow the process's console: what the game writes
// to its console afterwards goes nowhere, or into the module's window where the game
// holds it. Output it sends to a file or a pipe stays there.)
static void LeaveTerminalConsole(const HANDLE* gameHandles, bool windowedGame)
{
    if (!windowedGame || !IsUnixTerminalConsole())
        return;
    ProtectFromClose(gameHandles, 3, true);
    FreeConsole();
    ProtectFromClose(gameHandles, 3, false);
}

static bool ProcessHasConsole()
{
    const HANDLE input = OpenConsoleDevice(L"CONIN$");
    if (input == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(input);
    return true;
}

// The handle the module's own stream of one direction sits on: in a console game's
// console, a copy of the game's standard handle, which may be a pipe or a file (a copy,
// so that the game's closing its own never closes ours); otherwise the console's device.
static HANDLE OwnStreamHandle(HANDLE game, bool shareGameHandles, const wchar_t* device)
{
    HANDLE copy = nullptr;
    if (shareGameHandles && game != nullptr && game != INVALID_HANDLE_VALUE &&
        DuplicateHandle(GetCurrentProcess(), game, GetCurrentProcess(), &copy, 0, FALSE,
                        DUPLICATE_SAME_ACCESS))
        return copy;
    return OpenConsoleDevice(device);
}

// A descriptor and an unbuffered text-mode stream of the module's own on the handle,
// never closed: the console lasts as long as the game.
static std::FILE* ModuleStream(HANDLE handle, int access, const char* mode)
{
    if (handle == INVALID_HANDLE_VALUE)
        return nullptr;
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_TEXT | access);
    std::FILE* stream = descriptor != -1 ? _fdopen(descriptor, mode) : nullptr;
    if (stream == nullptr) {
        if (descriptor != -1)
            _close(descriptor);
        else
            CloseHandle(handle);
        return nullptr;
    }
    std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

#if defined(_MSC_VER) && !defined(_DLL)
// Visual Studio's static run-time (/MT) is the module's alone, so its standard streams
// can be the console's too, for any output that does not go through the loop. Their
// descriptors were made at the module's load from the game's standard handles, and
// _dup2 closes what a descriptor held: that handle is the game's, so it is made
// unclosable for the moment of the move.
static void BindPrivateStandardStream(std::FILE* own, std::FILE* standard)
{
    const int target = _fileno(standard);
    if (own == nullptr || target < 0)  // -2: the game gave it no handle
        return;
    const HANDLE held = reinterpret_cast<HANDLE>(_get_osfhandle(target));
    ProtectFromClose(&held, 1, true);
    _dup2(_fileno(own), target);
    ProtectFromClose(&held, 1, false);
    std::setvbuf(standard, nullptr, _IONBF, 0);
}
#endif

// How long Wine's console host may take to activate the window AllocConsole made, after
// the call has returned.
static const int ConsoleActivationWaits = 50;
static const DWORD ConsoleActivationPollMs = 20;

// The game's window, which had the focus before the console was made, gets it back if
// the console's window took it: at once on Windows, and under Wine, whose console host
// activates its window a moment after AllocConsole returns, once it has.
static void GiveFocusBack(HWND focused)
{
    const HWND console = GetConsoleWindow();
    if (focused == nullptr || console == nullptr || focused == console)
        return;
    for (int wait = 0; wait < ConsoleActivationWaits; ++wait) {
        if (GetForegroundWindow() == console) {
            SetForegroundWindow(focused);
            return;
        }
        if (!RunsUnderWine())
            return;
        Sleep(ConsoleActivationPollMs);
    }
}

static std::FILE* consoleInput = nullptr;
static std::FILE* consoleOutput = nullptr;

// The module made its console in the game's process (AllocConsole), so the game is on
// it, and closing its window ends every process on it.
static bool consoleMadeInGame = false;

// The module's handles of the console of the process, and whether it is the module's
// own: a console the game has (a console game's, its standard handles pipes and files
// included) is used as it is, else the module makes one in the game (on Windows, where
// the game's control handler is called for the break keys, and where no keeper could be
// started).
static bool BindProcessConsole(const HANDLE* gameHandles, bool windowedGame, HANDLE* input,
                               HANDLE* output)
{
    // Fails if the process has a console already. The new window must not take the focus
    // from the game (a game in fullscreen would be thrown out): Windows' activation of it
    // is locked out for the moment, and where it took the focus all the same (Wine), the
    // game's window gets it back.
    const HWND focused = GetForegroundWindow();
    LockSetForegroundWindow(LSFW_LOCK);
    const bool ownConsole = AllocConsole() != 0;
    LockSetForegroundWindow(LSFW_UNLOCK);
    consoleMadeInGame = ownConsole;
    if (ownConsole)
        GiveFocusBack(focused);
    // AllocConsole points the process's standard handles at the new console; the
    // game's stay the game's, and the game's output stays where it sent it.
    if (ownConsole) {
        for (int i = 0; i < 3; ++i)
            SetStdHandle(StandardHandleIds[i], gameHandles[i]);
    }
    SetConsoleTitleA(ConsoleWindowTitle);
    SetConsoleCtrlHandler(StopListOnBreakKeys, TRUE);
    const bool shareGameHandles = !ownConsole && !windowedGame;
    *input = OwnStreamHandle(gameHandles[0], shareGameHandles, L"CONIN$");
    *output = OwnStreamHandle(gameHandles[1], shareGameHandles, L"CONOUT$");
    return !shareGameHandles;
}

// On the worker, not in the entry point: opening a console starts the console host
// process and waits for its window, all of which would run under the loader lock and
// stall the game.
void BindConsoleStreams()
{
    HANDLE gameHandles[3];
    for (int i = 0; i < 3; ++i)
        gameHandles[i] = GetStdHandle(StandardHandleIds[i]);

    const bool windowedGame = !MainImageIsConsoleProgram();
    LeaveTerminalConsole(gameHandles, windowedGame);
    HANDLE inputHandle = INVALID_HANDLE_VALUE;
    HANDLE outputHandle = INVALID_HANDLE_VALUE;
    // A console game's console, or the lack of one, is the game's (under Wine one with
    // its input from a pipe may have no console, and AllocConsole fails all the same).
    const bool ownConsole =
        (RunsUnderWine() && windowedGame && !ProcessHasConsole() &&
         OpenConsoleInKeeperProcess(&inputHandle, &outputHandle, &signalledBreak)) ||
        BindProcessConsole(gameHandles, windowedGame, &inputHandle, &outputHandle);
    if (ownConsole)
        KeepBreakKeysAsKeys(inputHandle);
    TakeTerminalInputNow(inputHandle);
    consoleInput = ModuleStream(inputHandle, _O_RDONLY, "r");
    consoleOutput = ModuleStream(outputHandle, 0, "w");
#if defined(_MSC_VER) && !defined(_DLL)
    BindPrivateStandardStream(consoleInput, stdin);
    BindPrivateStandardStream(consoleOutput, stdout);
    BindPrivateStandardStream(consoleOutput, stderr);
#endif
}

// Without a stream of its own the loop gets the null device, never the standard
// streams: in a game that shares the run-time those are the game's.
std::FILE* ConsoleInputStream()
{
    if (consoleInput == nullptr)
        consoleInput = std::fopen("NUL", "r");
    return consoleInput;
}

std::FILE* ConsoleOutputStream()
{
    if (consoleOutput == nullptr)
        consoleOutput = std::fopen("NUL", "w");
    return consoleOutput;
}

// Only a descriptor known to be open is asked for its handle: the Visual Studio
// run-time ends the process on a call with one that is not.
static HANDLE StreamHandle(std::FILE* stream)
{
    const int descriptor = stream != nullptr ? _fileno(stream) : -1;
    return descriptor >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(descriptor))
                           : INVALID_HANDLE_VALUE;
}

bool InputIsInteractiveConsole(std::FILE* stream)
{
    DWORD mode;
    const HANDLE handle = StreamHandle(stream);
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// The run-time's byte reads of a console come in the console's input code page (the
// OEM one, 437 in a western system: é as 82, € lost), so the line is read as UTF-16
// and converted here, character by character by the same rule as a Unicode list file,
// so that a text reaches the game the same way typed or listed.
static void AppendInAnsiCodePage(const std::wstring& text, std::string* line)
{
    for (std::size_t i = 0; i < text.size();) {
        const long next = i + 1 < text.size() ? static_cast<long>(text[i + 1]) : -1;
        unsigned used = 1;
        const unsigned long character = DecodeUtf16Units(text[i], next, &used);
        i += used;
        char bytes[AnsiCharacterMaxBytes];
        line->append(bytes, CharacterToAnsi(character, bytes));
    }
}

// The read ended at a Ctrl+C, or at a line feed that the console did not echo, leaves
// the cursor after the text: the next line starts below it, so what is shown next is
// not glued to it. On the module's own screen when its output is one (the keeper's
// console is no console of the game's process), else on the process's console.
static void EndLineOnScreen()
{
    DWORD mode = 0;
    DWORD written = 0;
    const HANDLE own = StreamHandle(consoleOutput);
    if (own != INVALID_HANDLE_VALUE && GetConsoleMode(own, &mode)) {
        WriteConsoleW(own, L"\r\n", 2, &written, nullptr);
        return;
    }
    const HANDLE screen = OpenConsoleDevice(L"CONOUT$");
    if (screen == INVALID_HANDLE_VALUE)
        return;
    WriteConsoleW(screen, L"\r\n", 2, &written, nullptr);
    CloseHandle(screen);
}

// The characters that end a read besides Enter: Ctrl+C, and a line feed. A Unix
// terminal gives the lines typed before Wine's console host took it with a line feed
// alone for each Enter, which the line editing would otherwise drop, gluing the lines.
static const unsigned long ReadEndingCharacters = (1ul << 3) | (1ul << 10);

// The last line read ended at Enter (a CR). Text pasted while no read waited (during a
// list) comes as key records, a CR LF line end as Enter and then a line feed, which
// ends a read of its own: that read is the rest of the one line end, not a line.
static bool lineEndedAtEnter = false;

// A break the keeper passed on while the prompt reads ends the read as a typed Ctrl+C
// does, and so drops the line being typed: a Ctrl+C key put at the input's end, after
// the keys typed before the break.
static VOID CALLBACK EndReadAtBreak(PVOID input, BOOLEAN)
{
    INPUT_RECORD key = {};
    key.EventType = KEY_EVENT;
    key.Event.KeyEvent.bKeyDown = TRUE;
    key.Event.KeyEvent.wRepeatCount = 1;
    key.Event.KeyEvent.wVirtualKeyCode = 'C';
    key.Event.KeyEvent.uChar.UnicodeChar = 3;
    key.Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
    DWORD written = 0;
    WriteConsoleInputW(static_cast<HANDLE>(input), &key, 1, &written);
}

// A command ran since the last read at the prompt (it may have been a list).
static bool commandRanSinceRead = false;

// Under the keeper, a wait for its break signal that ends the line's read; null without
// a keeper. A break passed on while a command ran (one that stopped a list) is not the
// next line's; one between two reads, after a line was dropped, is.
static HANDLE WatchBreakDuringRead(HANDLE console)
{
    HANDLE wait = nullptr;
    if (signalledBreak == nullptr)
        return nullptr;
    if (commandRanSinceRead)
        ResetEvent(signalledBreak);
    commandRanSinceRead = false;
    if (!RegisterWaitForSingleObject(&wait, signalledBreak, EndReadAtBreak, console, INFINITE,
                                     WT_EXECUTEONLYONCE))
        return nullptr;
    return wait;
}

// Waits until the read's break wait is gone, its Ctrl+C put in the input if it fired.
static void StopWatchingBreak(HANDLE wait)
{
    if (wait != nullptr)
        UnregisterWaitEx(wait, INVALID_HANDLE_VALUE);
}

// The console edits the line (keys, history) and gives it back with its CR LF once
// Enter is pressed, in as many reads as its length needs; a line feed alone ends a line
// too, except right after a line ended at Enter (lineEndedAtEnter). False with nothing
// read for the end-of-input key (Ctrl+Z at the start of the line: what the run-time
// would take for the end of the input) and when a read gives
// nothing, as Ctrl+C makes it; text typed before a Ctrl+Z is a line, and the rest of it
// is dropped. In a console without processed input (the module's under Wine) Ctrl+C is
// a character: the read is asked to end at it, and the line is dropped, as Windows
// drops it; a Ctrl+Break the keeper passes on puts a Ctrl+C in the input.
static bool ReadEditedLine(std::FILE* input, std::string* line)
{
    line->clear();
    const HANDLE console = StreamHandle(input);
    std::wstring text;
    wchar_t piece[256];
    const HANDLE breakWait = WatchBreakDuringRead(console);
    for (;;) {
        DWORD got = 0;
        CONSOLE_READCONSOLE_CONTROL endAt = {sizeof endAt, 0, ReadEndingCharacters, 0};
        if (!ReadConsoleW(console, piece, 256, &got, &endAt) || got == 0) {
            StopWatchingBreak(breakWait);
            lineEndedAtEnter = false;
            return false;
        }
        text.append(piece, got);
        if (text.find(L'\x03') != std::wstring::npos) {
            StopWatchingBreak(breakWait);
            lineEndedAtEnter = false;
            EndLineOnScreen();
            return false;
        }
        if (text.back() != L'\n')
            continue;
        if (text.size() == 1 && lineEndedAtEnter) {
            lineEndedAtEnter = false;
            text.clear();
            continue;
        }
        break;
    }
    // A break just after the line's end finds no read: its Ctrl+C comes after the keys
    // typed before it and drops them from the next line.
    StopWatchingBreak(breakWait);
    lineEndedAtEnter = text.size() >= 2 && text[text.size() - 2] == L'\r';
    if (!lineEndedAtEnter)
        EndLineOnScreen();
    const std::size_t end = text.find_first_of(L"\x1A\r\n");
    const bool endKey = text[end] == L'\x1A';
    text.resize(end);
    AppendInAnsiCodePage(text, line);
    return !endKey || !line->empty();
}

bool ReadConsoleLine(std::FILE* input, std::string* line)
{
    const bool read = ReadEditedLine(input, line);
    // A break the console signalled while the prompt waited was the prompt's, where it
    // drops the line being typed: it must not stop the next list.
    if (signalledBreak != nullptr)
        ResetEvent(signalledBreak);
    commandRanSinceRead = read;
    return read;
}

// Closing a console ends every process attached to it, the game among them, and no
// control handler can save it: the system ends the process once the handler returns.
// So the close command goes: without SC_CLOSE in its system menu, the window's close
// button and Alt+F4 do nothing, and the player minimises it instead. True only when the
// menu is seen without the command afterwards: under Wine the window belongs to the
// console host's process, whose system menu cannot be reached from here, and a console
// drawn by a terminal program has a hidden stand-in window whose menu closes nothing.
//
// Under Wine nothing from the game's side keeps the window: Wine's console host
// destroys it on the window manager's close and exits, and Wine then ends every process
// attached to that console, which the game is not when the console is the keeper's.
// GetSystemMenu of the host's window returns null here (and the keeper's console is no
// console of the game's process); another process's window class cannot be changed; a
// disabled window (EnableWindow) does ignore the close, but once the player has
// switched away it takes no keys again.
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

// Under Wine the window is the console host's, whose close no one can take away (see
// DisableConsoleClose); on Windows the close is taken away, or closes nothing.
bool ConsoleCloseEndsGame()
{
    return consoleMadeInGame && RunsUnderWine();
}
