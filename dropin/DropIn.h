// The drop-in loader: a DLL a player puts beside the game under the name of a system
// DLL the game loads from its own folder. It hands every call on to the real system
// DLL and, once the game is up, loads the module from its own folder.
#pragma once

#include <windows.h>

// The real DLL's file name in the system folder, one per build ("dinput8.dll").
extern const wchar_t SystemDllName[];

// Where one export's address is kept once looked up, shared by every calling thread.
typedef void* volatile ExportSlot;

// The address of one of the real DLL's exports, loaded and looked up on the first call
// and kept in the caller's slot; null when the real DLL or the export is missing (the
// last error then says why). Safe from any thread at any time after the proxy's load.
FARPROC SystemDllExport(const char* name, ExportSlot* slot);

// The proxy's own module.
HMODULE DropInModule();

// From the entry point: keeps the proxy loaded for good and starts the thread that
// waits for the game and loads the module; nothing else, as the loader lock allows.
void StartModuleLoadThread();

// One export handed on to the real DLL: the function the .def file exports under the
// real name, with the real prototype; FAILURE is its result when the real one is missing.
#define DROPIN_FORWARD(RESULT, FAILURE, NAME, PARAMETERS, ARGUMENTS)                   \
    extern "C" RESULT WINAPI Forward##NAME PARAMETERS                                  \
    {                                                                                  \
        static ExportSlot slot = nullptr;                                              \
        using Real = RESULT(WINAPI*) PARAMETERS;                                       \
        const FARPROC proc = SystemDllExport(#NAME, &slot);                            \
        if (proc == nullptr)                                                           \
            return FAILURE;                                                            \
        return reinterpret_cast<Real>(reinterpret_cast<void (*)()>(proc)) ARGUMENTS;   \
    }
