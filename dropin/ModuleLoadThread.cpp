// Loading the module into the game from the proxy's own folder, once the game is up, as
// the loader's --wait does: a windowed game once it shows a window (by then a start-up
// stub has unpacked the game's code), a console game after 2 s. Only in a program
// started from the proxy's folder. When the module is missing or no window comes,
// nothing else happens and the game runs on. A process that ends while this waits just
// takes the thread with it: it holds nothing another thread waits for.
#include "DropIn.h"

#include <cwchar>

static const wchar_t ModuleFileName[] = L"DvarConsole.dll";
static const DWORD PollMs = 100;
// A console game's start-up cannot be seen from inside either; as the loader does.
static const DWORD ConsoleGameSettleMs = 2000;
// A program that opens no window by then is taken not to be the game.
static const DWORD WindowLimitMs = 120000;

static void Say(const wchar_t* what, const wchar_t* path)
{
    wchar_t line[MAX_PATH + 64];
    std::swprintf(line, sizeof line / sizeof line[0], L"DvarConsole drop-in: %ls %ls\n", what, path);
    OutputDebugStringW(line);
}

// The folder part of a full path, with its last backslash; false if it has none.
static bool CutToFolder(wchar_t* path)
{
    wchar_t* last = std::wcsrchr(path, L'\\');
    if (last == nullptr)
        return false;
    last[1] = L'\0';
    return true;
}

static bool ModuleFileNameOf(HMODULE module, wchar_t* path)
{
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    return length != 0 && length < MAX_PATH;
}

static BOOL CALLBACK FindOwnWindow(HWND window, LPARAM found)
{
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == GetCurrentProcessId() && IsWindowVisible(window)) {
        *reinterpret_cast<bool*>(found) = true;
        return FALSE;
    }
    return TRUE;
}

static bool HasVisibleWindow()
{
    bool found = false;
    EnumWindows(FindOwnWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

static bool IsConsoleProgram()
{
    const BYTE* image = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    return nt->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_CUI;
}

// True once the game is up; false when a windowed program opened no window in time.
static bool WaitUntilGameIsUp()
{
    if (IsConsoleProgram()) {
        Sleep(ConsoleGameSettleMs);
        return true;
    }
    const DWORD started = GetTickCount();
    while (!HasVisibleWindow()) {
        if (GetTickCount() - started >= WindowLimitMs)
            return false;
        Sleep(PollMs);
    }
    return true;
}

static DWORD WINAPI LoadModuleWhenGameIsUp(LPVOID)
{
    wchar_t folder[MAX_PATH];
    wchar_t program[MAX_PATH];
    if (!ModuleFileNameOf(DropInModule(), folder) || !CutToFolder(folder) ||
        !ModuleFileNameOf(nullptr, program) || !CutToFolder(program))
        return 0;
    // Loaded by a program from elsewhere (by full path): only a pass-through there.
    if (CompareStringOrdinal(folder, -1, program, -1, TRUE) != CSTR_EQUAL)
        return 0;
    const size_t folderLength = std::wcslen(folder);
    const size_t nameLength = std::wcslen(ModuleFileName);
    if (folderLength + nameLength >= MAX_PATH)
        return 0;
    std::wmemcpy(folder + folderLength, ModuleFileName, nameLength + 1);
    if (GetFileAttributesW(folder) == INVALID_FILE_ATTRIBUTES) {
        Say(L"no module at", folder);
        return 0;
    }
    if (!WaitUntilGameIsUp()) {
        Say(L"the game opened no window; not loaded:", folder);
        return 0;
    }
    Say(LoadLibraryW(folder) != nullptr ? L"loaded" : L"could not load", folder);
    return 0;
}

void StartModuleLoadThread()
{
    // Pinned, so that a game that frees the DLL (loaded for a moment to create its
    // input) does not take the thread's code away. (SystemDllName: an address in it.)
    HMODULE pinned = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                            SystemDllName, &pinned))
        return;
    const HANDLE thread = CreateThread(nullptr, 0, LoadModuleWhenGameIsUp, nullptr, 0, nullptr);
    if (thread != nullptr)
        CloseHandle(thread);
}
