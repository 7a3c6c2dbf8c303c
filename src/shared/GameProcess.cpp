// The game's process as the module, the loader and the drop-in see it; the rules are in
// GameProcess.h.
#include "shared/GameProcess.h"

const IMAGE_NT_HEADERS* MainImageHeaders()
{
    const BYTE* image = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
    if (image == nullptr)
        return nullptr;
    const IMAGE_DOS_HEADER* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    return reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
}

bool IsConsoleSubsystem(WORD subsystem)
{
    return subsystem == IMAGE_SUBSYSTEM_WINDOWS_CUI;
}

bool MainImageIsConsoleProgram()
{
    const IMAGE_NT_HEADERS* nt = MainImageHeaders();
    return nt != nullptr && IsConsoleSubsystem(nt->OptionalHeader.Subsystem);
}

bool RunsUnderWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

struct WindowSearch {
    DWORD pid;
    bool found;
};

static BOOL CALLBACK CheckWindow(HWND window, LPARAM context)
{
    WindowSearch* search = reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->pid && IsWindowVisible(window)) {
        search->found = true;
        return FALSE;
    }
    return TRUE;
}

bool ProcessHasVisibleWindow(DWORD pid)
{
    WindowSearch search = {pid, false};
    EnumWindows(CheckWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
