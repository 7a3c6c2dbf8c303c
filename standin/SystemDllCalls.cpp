// Calls into dinput8.dll, version.dll, d3d9.dll and winmm.dll through the game's own
// imports, so that the game loads them from its folder first when a drop-in loader lies
// there. Each result goes to the log as one line ("system ..."), failures with their
// error code; values that change from run to run (the time) are logged as facts.
#include "SystemDllCalls.h"
#include "GameLog.h"

#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>
#include <d3d9.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstring>

static void LogSystemLine(const char* format, ...)
{
    char line[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    LogEvent(line);
}

static void LogLoadedFrom(const char* dll)
{
    char path[MAX_PATH] = "none";
    const HMODULE module = GetModuleHandleA(dll);
    if (module != nullptr)
        GetModuleFileNameA(module, path, MAX_PATH);
    LogSystemLine("system %s from %s", dll, path);
}

static BOOL CALLBACK CountDevice(LPCDIDEVICEINSTANCEA, LPVOID count)
{
    ++*static_cast<unsigned*>(count);
    return DIENUM_CONTINUE;
}

static void CallDirectInput()
{
    IDirectInput8A* input = nullptr;
    const HRESULT created = DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION,
                                               IID_IDirectInput8A,
                                               reinterpret_cast<void**>(&input), nullptr);
    unsigned devices = 0;
    HRESULT listed = E_POINTER;
    if (SUCCEEDED(created) && input != nullptr) {
        listed = input->EnumDevices(DI8DEVCLASS_ALL, CountDevice, &devices, DIEDFL_ALLDEVICES);
        input->Release();
    }
    LogSystemLine("system DirectInput8Create hr=0x%08lx devices hr=0x%08lx count=%u",
                  static_cast<unsigned long>(created), static_cast<unsigned long>(listed), devices);
}

// The version of a file the system has, read as a program's about box does; and a
// file that is not there.
static void CallVersionInfo()
{
    char path[MAX_PATH];
    const UINT length = GetSystemDirectoryA(path, MAX_PATH - 16);
    std::snprintf(path + length, MAX_PATH - length, "\\kernel32.dll");
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    const DWORD sizeError = size == 0 ? GetLastError() : 0;
    static char data[65536];
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    const bool read = size != 0 && size <= sizeof data && GetFileVersionInfoA(path, 0, size, data) &&
                      VerQueryValueA(data, "\\", reinterpret_cast<void**>(&fixed), &fixedLength) &&
                      fixed != nullptr;
    LogSystemLine("system GetFileVersionInfoSizeA kernel32.dll size=%lu handle=%lu error=%lu"
                  " version=%lu.%lu.%lu.%lu",
                  size, handle, sizeError, read ? HIWORD(fixed->dwFileVersionMS) : 0,
                  read ? LOWORD(fixed->dwFileVersionMS) : 0,
                  read ? HIWORD(fixed->dwFileVersionLS) : 0,
                  read ? LOWORD(fixed->dwFileVersionLS) : 0);
    SetLastError(0);
    const DWORD missing = GetFileVersionInfoSizeA("C:\\no such folder\\none.dll", &handle);
    LogSystemLine("system GetFileVersionInfoSizeA missing size=%lu error=%lu", missing,
                  GetLastError());
}

// Direct3D 9 as a game makes it at start: the object and its adapters.
static void CallDirect3D()
{
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    const UINT adapters = d3d != nullptr ? d3d->GetAdapterCount() : 0;
    if (d3d != nullptr)
        d3d->Release();
    LogSystemLine("system Direct3DCreate9 created=%d adapters=%u", d3d != nullptr ? 1 : 0, adapters);
}

// The timer as a game sets it up: 1 ms resolution, then the time read twice.
static void CallTimer()
{
    const MMRESULT begun = timeBeginPeriod(1);
    const DWORD first = timeGetTime();
    Sleep(20);
    const DWORD second = timeGetTime();
    TIMECAPS caps = {};
    const MMRESULT capsResult = timeGetDevCaps(&caps, sizeof caps);
    const MMRESULT ended = timeEndPeriod(1);
    LogSystemLine("system timeBeginPeriod=%u timeGetTime advanced=%d timeGetDevCaps=%u min=%u"
                  " timeEndPeriod=%u",
                  begun, second - first >= 15 && second - first < 1000 ? 1 : 0, capsResult,
                  caps.wPeriodMin, ended);
}

struct SystemDllCall {
    const char* dll;
    void (*call)();
};
static const SystemDllCall Calls[] = {
    {"dinput8", CallDirectInput},
    {"version", CallVersionInfo},
    {"d3d9", CallDirect3D},
    {"winmm", CallTimer},
};

void CallSystemDlls(const char* first)
{
    for (const SystemDllCall& c : Calls) {
        if (first != nullptr && std::strcmp(first, c.dll) == 0)
            c.call();
    }
    for (const SystemDllCall& c : Calls) {
        if (first == nullptr || std::strcmp(first, c.dll) != 0)
            c.call();
    }
    for (const SystemDllCall& c : Calls) {
        char dll[16];
        std::snprintf(dll, sizeof dll, "%s.dll", c.dll);
        LogLoadedFrom(dll);
    }
}
