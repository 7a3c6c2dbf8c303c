// The helper window: visible, top-level and owned by no window, so it looks like any
// other window of the game; its thread does nothing but pump, so it answers every
// message at once, whatever the game's frames do. Asked to, it destroys its window a
// while into the game's commands and runs on without one, pumping nothing: what a
// message box on another thread leaves behind, or an overlay that hides itself.
#include "HelperWindow.h"

#include "GameLog.h"
#include "GamePump.h"

#include <windows.h>

#ifdef STANDIN_WINDOWED
static HANDLE helperShown = nullptr;
static HANDLE firstCommand = nullptr;
static DWORD windowEndsMs = 0;

static DWORD WINAPI RunHelperWindow(LPVOID)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"StandInHelperWindow";
    RegisterClassW(&windowClass);
    // The helper that ends its window is a popup, as an overlay is: Wine hides a framed
    // window that has no window manager only after a wait of about two seconds for
    // one, in which its thread answers nothing.
    const DWORD style = windowEndsMs != 0 ? WS_POPUP | WS_BORDER : WS_OVERLAPPEDWINDOW;
    const HWND window = CreateWindowExW(0, L"StandInHelperWindow", L"Stand-in Helper", style,
                                        700, 10, 200, 120, nullptr, nullptr,
                                        windowClass.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    SetEvent(helperShown);
    bool ending = windowEndsMs != 0;
    DWORD endAt = 0;
    for (;;) {
        if (ending && endAt == 0 && WaitForSingleObject(firstCommand, 0) == WAIT_OBJECT_0)
            endAt = GetTickCount() + windowEndsMs;
        if (ending && endAt != 0 && static_cast<LONG>(GetTickCount() - endAt) >= 0) {
            DestroyWindow(window);
            LogEvent("helper window destroyed");
            for (;;)
                Sleep(INFINITE);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ending ? 5 : INFINITE, QS_ALLINPUT);
        MSG message;
        while (PeekGameMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                return 0;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}
#endif

void OpenHelperWindow(unsigned long endsAfterMs)
{
#ifdef STANDIN_WINDOWED
    windowEndsMs = endsAfterMs;
    helperShown = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    firstCommand = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE thread = CreateThread(nullptr, 0, RunHelperWindow, nullptr, 0, nullptr);
    if (thread != nullptr) {
        WaitForSingleObject(helperShown, 10000);
        CloseHandle(thread);
    }
#else
    (void)endsAfterMs;
#endif
}

// Only the first call sets the event: a call into the system for every text would
// slow the entry down, and a list's pace with it.
void NoteCommandArrived()
{
#ifdef STANDIN_WINDOWED
    static bool noted = false;
    if (firstCommand != nullptr && !noted) {
        noted = true;
        SetEvent(firstCommand);
    }
#endif
}
