// The drop-in loader: a DLL a player puts beside the game under the name of a system
// DLL the game loads from its own folder. It hands every call on to the real system
// DLL and, once the game is up, loads the module from its own folder.
#pragma once

#include <windows.h>

// The real DLL's file name in the system folder, one per build ("winmm.dll").
extern const wchar_t SystemDllName[];

// One export of the real DLL: its name, or null and its ordinal for one exported by
// ordinal alone.
struct SystemExport {
    const char* name;
    WORD ordinal;
};
// The build's exports, in the order of their stubs; from the name's list file.
extern const SystemExport SystemExports[];
// The real address of each export once looked up, shared by every calling thread.
extern "C" void* volatile SystemExportSlots[];
// Each export's stub, by index, and how many there are.
extern void (*const SystemExportStubs[])();
extern const unsigned SystemExportCount;

// The real address of export INDEX, loaded and looked up on its first call and kept in
// its slot. When the real DLL or the export is missing, the game is ended with the
// reason in the drop-in's log, as Windows ends a program whose import is missing.
extern "C" void* __cdecl ResolveSystemExport(unsigned index);

// What a lookup of the proxy's own export should give, FOUND being what the system's
// lookup found in the proxy: null, with the system's error, for an export the system
// DLL lacks, as without the drop-in; else FOUND.
FARPROC LookUpOwnExport(FARPROC found);

// The longest path the drop-in keeps, in characters with its end.
const size_t DropInPathCapacity = 1024;

// From the entry point, in the game's folder: true for the first of our drop-ins in
// the game, which does the work; false for any later one, which stands aside. Either
// way the proxy's lookup check is noted for all.
bool ClaimGameForDropIn();
// True when MODULE is one of our drop-ins in this game; *FOUND, what the system's
// lookup found in it, is then made what the lookup should give (LookUpOwnExport).
bool CheckDropInLookUp(HMODULE module, FARPROC* found);

// The proxy's own module.
HMODULE DropInModule();

// From the entry point: keeps the proxy loaded for good, notes the game and the log,
// and starts the thread that waits for the game and loads the module; nothing else,
// as the loader lock allows.
void StartModuleLoadThread();

// From the entry point: points the GetProcAddress imports of the game's executable and
// its DLLs from GAME_FOLDER (with its last backslash) at a wrapper: a lookup in the
// proxy finds only what the system DLL has, and one of the pump finds its wrapper.
void WatchGameLookUps(const wchar_t* gameFolder);
// From the entry point, after WatchGameLookUps: watches the game's own message pump for
// its window (a thread that pumps messages has set up the window system and is not in
// the loader), in the same images.
void WatchGameMessagePump();
// From the drop-in's thread: points the game's pump imports again, for a start-up
// stub that filled them after the entry point.
void RepointGameMessagePump();
// Set once a call of the game's message pump found a visible window of the game.
bool GameWindowSeen();
// Set once the game called its message pump through a wrapper at all.
bool GamePumpCallSeen();

// From the entry point: notes the game's executable and its DLLs from GAME_FOLDER, now
// and as they load later.
void FindGameImages(const wchar_t* gameFolder);
// Calls VISIT for each image noted and still loaded.
void ForEachGameImage(void (*visit)(HMODULE image));

// The drop-in's log, DvarConsole-drop-in.log beside it, made anew at each start with
// the game's and the proxy's paths; written with plain Kernel32 file calls only.
void StartDropInLog(const wchar_t* logPath, const wchar_t* game, const wchar_t* proxy);
// A later drop-in's: its lines go to the log the first one made, which stays.
void JoinDropInLog(const wchar_t* logPath);
// One line more in the log (and to the debugger), from any thread.
void NoteInDropInLog(const wchar_t* what, const wchar_t* detail);

// Each export's stub: pushes its index and jumps to the forwarding code, which calls
// the real export with the game's own arguments, stack and registers. Nothing of the
// export's prototype is needed.
#if defined(_MSC_VER)
extern "C" void DropInForward();
#define DROPIN_STUB(INDEX)                                                          \
    extern "C" __declspec(naked) void DropInStub##INDEX()                           \
    {                                                                               \
        __asm push INDEX                                                            \
        __asm jmp DropInForward                                                     \
    }
#else
#define DROPIN_STUB(INDEX)                                                          \
    extern "C" __attribute__((naked)) void DropInStub##INDEX()                      \
    {                                                                               \
        __asm__("pushl $" #INDEX "\n\tjmp _DropInForward");                         \
    }
#endif
