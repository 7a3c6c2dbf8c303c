// Calls into dinput8.dll and version.dll through the game's own imports, so that the
// game loads them from its folder first when a drop-in loader lies there. Each result
// goes to the log as one line ("system ..."), failures with their error code.
#include "SystemDllCalls.h"
#include "GameLog.h"

#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>

#include <cstdio>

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

void CallSystemDlls()
{
    CallDirectInput();
    CallVersionInfo();
    LogLoadedFrom("dinput8.dll");
    LogLoadedFrom("version.dll");
}
