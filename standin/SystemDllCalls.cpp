// Calls into one of dinput8.dll, version.dll, d3d9.dll and winmm.dll (the variant's,
// STANDIN_CALLS_NAME) through the game's own import of it, so that the game loads it
// from its folder first when a drop-in loader lies there. Each result goes to the log as one line ("system ..."), failures with their
// error code; values that change from run to run (the time) are logged as facts.
#include "SystemDllCalls.h"
#include "GameLog.h"

#define DIRECTINPUT_VERSION 0x0800
#include <windows.h>
#include <dinput.h>
#include <d3d9.h>
#include <mmsystem.h>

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

// Which file the game's imports from DLL lead into (its first import address table
// entry): the drop-in's when the game took the DLL from its folder.
static void LogLoadedFrom(const char* dll)
{
    char path[MAX_PATH] = "none";
    BYTE* image = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
    const IMAGE_NT_HEADERS* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        image + reinterpret_cast<const IMAGE_DOS_HEADER*>(image)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (const IMAGE_IMPORT_DESCRIPTOR* d =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(image + imports.VirtualAddress);
         imports.VirtualAddress != 0 && d->Name != 0; ++d) {
        if (lstrcmpiA(reinterpret_cast<const char*>(image + d->Name), dll) != 0)
            continue;
        const char* function = *reinterpret_cast<char* const*>(image + d->FirstThunk);
        HMODULE module = nullptr;
        if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                   GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               function, &module))
            GetModuleFileNameA(module, path, MAX_PATH);
    }
    LogSystemLine("system %s from %s", dll, path);
}

#if defined(STANDIN_CALLS_dinput8)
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

#endif

#if defined(STANDIN_CALLS_version)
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

#endif

#if defined(STANDIN_CALLS_d3d9)
// Direct3D 9 as a game makes it at start: the object and its adapters.
static void CallDirect3D()
{
    IDirect3D9* d3d = Direct3DCreate9(D3D_SDK_VERSION);
    const UINT adapters = d3d != nullptr ? d3d->GetAdapterCount() : 0;
    if (d3d != nullptr)
        d3d->Release();
    LogSystemLine("system Direct3DCreate9 created=%d adapters=%u", d3d != nullptr ? 1 : 0, adapters);
}

#endif

#if defined(STANDIN_CALLS_winmm)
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

#endif

// A game's probe of an export by name, as one does for a function newer systems have:
// found or not, with the error, and a found one that takes no argument called.
static void LogLookUp(const char* dll, const char* name)
{
    SetLastError(0);
    const FARPROC found = GetProcAddress(GetModuleHandleA(dll), name);
    LogSystemLine("system GetProcAddress %s %s found=%d error=%lu", dll, name,
                  found != nullptr ? 1 : 0, found != nullptr ? 0 : GetLastError());
}

#if defined(STANDIN_CALLS_d3d9)
// Direct3DCreate9Ex looked up and called, as a game that takes it where there is one.
static void CallDirect3DEx()
{
    typedef HRESULT(WINAPI * CreateEx)(UINT, IDirect3D9Ex**);
    const CreateEx create = reinterpret_cast<CreateEx>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("d3d9.dll"), "Direct3DCreate9Ex")));
    IDirect3D9Ex* d3d = nullptr;
    const HRESULT created = create != nullptr ? create(D3D_SDK_VERSION, &d3d) : E_NOTIMPL;
    if (d3d != nullptr)
        d3d->Release();
    LogSystemLine("system Direct3DCreate9Ex found=%d hr=0x%08lx", create != nullptr ? 1 : 0,
                  static_cast<unsigned long>(created));
}
#endif

void CallSystemDlls()
{
    // Exports of Windows' DLLs that Wine's lack, and one each has: a lookup through
    // the drop-in finds what the system DLL has.
#if defined(STANDIN_CALLS_dinput8)
    LogLookUp("dinput8.dll", "GetdfDIJoystick");
    LogLookUp("dinput8.dll", "DirectInput8Create");
#elif defined(STANDIN_CALLS_version)
    LogLookUp("version.dll", "GetFileVersionInfoByHandle");
    LogLookUp("version.dll", "VerQueryValueW");
#elif defined(STANDIN_CALLS_d3d9)
    LogLookUp("d3d9.dll", "Direct3D9EnableMaximizedWindowedModeShim");
    LogLookUp("d3d9.dll", "Direct3DCreate9");
    CallDirect3DEx();
#elif defined(STANDIN_CALLS_winmm)
    LogLookUp("winmm.dll", "timeGetTime");
    LogLookUp("winmm.dll", "timeNoSuchFunction");
#endif
#if defined(STANDIN_CALLS_dinput8)
    CallDirectInput();
    LogLoadedFrom("dinput8.dll");
#elif defined(STANDIN_CALLS_version)
    CallVersionInfo();
    LogLoadedFrom("version.dll");
#elif defined(STANDIN_CALLS_d3d9)
    CallDirect3D();
    LogLoadedFrom("d3d9.dll");
#elif defined(STANDIN_CALLS_winmm)
    CallTimer();
    LogLoadedFrom("winmm.dll");
#endif
}
