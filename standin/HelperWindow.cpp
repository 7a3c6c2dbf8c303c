// The helper window: visible, top-level and owned by no window, so it looks like any
// other window of the game; its thread does nothing but pump, so it answers every
// message at once, whatever the game's frames do.
#include "HelperWindow.h"

#include <windows.h>

#ifdef STANDIN_WINDOWED
static HANDLE helperShown = nullptr;

static DWORD WINAPI RunHelperWindow(LPVOID)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"StandInHelperWindow";
    RegisterClassW(&windowClass);
    const HWND window = CreateWindowExW(0, L"StandInHelperWindow", L"Stand-in Helper",
                                        WS_OVERLAPPEDWINDOW, 700, 10, 200, 120, nullptr,
                                        nullptr, windowClass.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetEvent(helperShown);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
#endif

void OpenHelperWindow()
{
#ifdef STANDIN_WINDOWED
    helperShown = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE thread = CreateThread(nullptr, 0, RunHelperWindow, nullptr, 0, nullptr);
    if (thread != nullptr) {
        WaitForSingleObject(helperShown, 10000);
        CloseHandle(thread);
    }
#endif
}
