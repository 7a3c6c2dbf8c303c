// The drop-in beside a game: which of its names the game loads from its own folder,
// and putting DvarConsole.dll with the best free one there, or taking ours away.
//
// The rules:
// - A name counts only when the game's own import or delay-import table holds it: a
//   game loads those by name, and Windows looks in the game's folder first. A name in
//   Windows' KnownDLLs list (kernel32, user32, gdi32, ole32 and the like) never comes
//   from there: the system maps its own copy, whatever lies beside the game. So the
//   drop-in takes only names outside that list: d3d9, winmm, dinput8 and version are
//   not KnownDLLs on the Windows versions the game runs on (7 to 11).
// - Under Wine, a windowed game also loads what Wine's own user32.dll imports, from the
//   game's folder first like the game's own imports: Wine 8's user32.dll imports
//   version.dll (Wine 10's does not), so there version.dll works for every windowed
//   game. The loader reads the user32.dll of the Wine it runs under, never assumes it,
//   and says so only for a windowed game (a console game may never load user32.dll).
// - Best first: an import before a delay-load (loaded at the game's start for certain,
//   a delay-load only once its first function is called); then in the order of the
//   table in shared/DropInFiles.h; a name that only Wine's user32.dll loads comes last,
//   as it works under that Wine alone.
// - A file is ours when its version resource names the product DvarConsole. Another
//   program's file is never written over, renamed or removed, nor copied in as ours.
// - Nothing is half done: both files are copied to temporary names in the game's
//   folder first, then renamed into place; when the second rename fails, the first is
//   taken back and what lay there before is put back; what cannot be is named.
#include "Loader.h"
#include "shared/DropInFiles.h"
#include "shared/GameProcess.h"

#include <cwchar>
#include <utility>

enum FileBeside { NoFile, OurFile, OtherFile };

// How the game comes to load a drop-in name: its import table, its delay-import table,
// or Wine's user32.dll, which the game loads.
enum LoadedBy { ImportedByGame, DelayLoadedByGame, ImportedByWineUser32 };

struct DropInChoice {
    const wchar_t* name;
    LoadedBy loadedBy;
    FileBeside beside;
};

static std::wstring FolderOf(const std::wstring& path)
{
    return path.substr(0, path.size() - std::wcslen(FileNamePart(path.c_str())));
}

static std::wstring LoaderFolder()
{
    wchar_t self[MAX_PATH * 4];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH * 4);
    return FolderOf(std::wstring(self, length));
}

// Under Wine a Unix path, as a terminal gives it, is turned into the drive path Wine
// shows it under (Z: for the root); any other path is made full.
typedef wchar_t*(CDECL* UnixToDosName)(const char*);

static std::wstring GamePath(const wchar_t* given)
{
    if (given[0] == L'/' && RunsUnderWine()) {
        const UnixToDosName toDos = reinterpret_cast<UnixToDosName>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
        char unixPath[MAX_PATH * 4];
        if (toDos != nullptr && WideCharToMultiByte(CP_UTF8, 0, given, -1, unixPath,
                                                    sizeof unixPath, nullptr, nullptr) > 0) {
            wchar_t* dos = toDos(unixPath);
            if (dos != nullptr) {
                std::wstring path(dos);
                HeapFree(GetProcessHeap(), 0, dos);
                return path;
            }
        }
    }
    wchar_t full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameW(given, MAX_PATH * 4, full, nullptr);
    return length > 0 && length < MAX_PATH * 4 ? std::wstring(full) : std::wstring(given);
}

static FileBeside WhatLiesAt(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? NoFile
                                                                               : OtherFile;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return OtherFile;
    return IsOurFile(path.c_str()) ? OurFile : OtherFile;
}

// Under Wine, whether the user32.dll of its system folder, which every windowed
// program loads, imports version.dll.
static bool WineUser32ImportsVersion()
{
    if (!RunsUnderWine())
        return false;
    wchar_t system[MAX_PATH];
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    return ImportsDll((std::wstring(system) + L"\\user32.dll").c_str(), L"version.dll");
}

static bool HoldsName(const std::vector<std::wstring>& names, const wchar_t* name)
{
    for (const std::wstring& held : names)
        if (held == name)
            return true;
    return false;
}

// The drop-in names the game loads, best first, each with what lies beside it; a
// message and the exit code when the game's file cannot tell.
static int FindDropInChoices(const std::wstring& game, std::vector<DropInChoice>* choices)
{
    // Explorer hands over a shortcut dropped on the icon as the shortcut's own file.
    if (game.size() > 4 && _wcsicmp(game.c_str() + game.size() - 4, L".lnk") == 0) {
        PrintError(L"error: %ls is a shortcut; give the game's executable itself (the"
                   L" shortcut's Properties, Open File Location)",
                   game.c_str());
        return ExitNotAProgramFile;
    }
    std::vector<std::wstring> imported, delayLoaded;
    const int read = ReadProgramImports(game.c_str(), &imported, &delayLoaded);
    if (read != ExitLoaded)
        return read;
    const std::wstring folder = FolderOf(game);
    for (int delayed = 0; delayed < 2; ++delayed) {
        for (const wchar_t* name : DropInNames) {
            const bool listed = delayed ? HoldsName(delayLoaded, name) && !HoldsName(imported, name)
                                        : HoldsName(imported, name);
            if (listed)
                choices->push_back(DropInChoice{
                    name, delayed ? DelayLoadedByGame : ImportedByGame, WhatLiesAt(folder + name)});
        }
    }
    const wchar_t* const version = L"version.dll";
    if (!HoldsName(imported, version) && !HoldsName(delayLoaded, version) &&
        !IsConsoleProgram(game.c_str()) && WineUser32ImportsVersion())
        choices->push_back(DropInChoice{version, ImportedByWineUser32, WhatLiesAt(folder + version)});
    if (choices->empty()) {
        PrintError(L"%ls loads none of the drop-in names (%ls) from its folder: start"
                   L" DvarConsoleLoader before the game instead",
                   FileNamePart(game.c_str()), JoinedNames(DropInNames, DropInNameCount).c_str());
        return ExitNoDropInName;
    }
    return ExitLoaded;
}

static const wchar_t* LoadedByText(LoadedBy loadedBy)
{
    switch (loadedBy) {
    case ImportedByGame:
        return L"imported";
    case DelayLoadedByGame:
        return L"delay-loaded";
    default:
        return L"by user32.dll";
    }
}

// Lines shorter than a console window is wide, so that none wraps.
static void TellWineUser32Loads()
{
    PrintInfo(L"by user32.dll: this Wine's own user32.dll imports version.dll, so every");
    PrintInfo(L"windowed game loads it under this Wine, and the drop-in works there as");
    PrintInfo(L"version.dll; not on Windows, nor under a Wine whose user32.dll does not.");
}

static const wchar_t* BesideText(FileBeside beside)
{
    switch (beside) {
    case NoFile:
        return L"free";
    case OurFile:
        return L"ours: the drop-in is in place";
    default:
        return L"taken by another program's DLL: keep it, take another name";
    }
}

int TellDropInNames(const wchar_t* given)
{
    const std::wstring game = GamePath(given);
    std::vector<DropInChoice> choices;
    const int found = FindDropInChoices(game, &choices);
    if (found != ExitLoaded)
        return found;
    PrintInfo(L"%ls loads these drop-in names from its folder, best first:",
              FileNamePart(game.c_str()));
    bool byWine = false;
    for (const DropInChoice& choice : choices) {
        PrintInfo(L"  %-12ls %-13ls %ls", choice.name, LoadedByText(choice.loadedBy),
                  BesideText(choice.beside));
        byWine = byWine || choice.loadedBy == ImportedByWineUser32;
    }
    const FileBeside module = WhatLiesAt(FolderOf(game) + ModuleFileName);
    PrintInfo(L"  %-26ls %ls", ModuleFileName,
              module == NoFile ? L"not there"
                               : module == OurFile ? L"ours" : L"another program's file");
    if (byWine)
        TellWineUser32Loads();
    return ExitLoaded;
}

// The drop-in of that name as the loader's folder holds it: drop-in\ in the release
// ZIP, dropin\ in a build folder. Empty when neither has it.
static std::wstring DropInSource(const wchar_t* name)
{
    const std::wstring folder = LoaderFolder();
    for (const wchar_t* sub : {L"drop-in\\", L"dropin\\"}) {
        const std::wstring path = folder + sub + name;
        const DWORD attributes = GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            return path;
    }
    return std::wstring();
}

// What keeps one of our files beside the game from being replaced or removed, found
// before anything is changed: its read-only mark, or a program that has it loaded
// (Windows and Wine refuse to open a loaded DLL for writing, a sharing violation).
enum FileHold { NotHeld, HeldReadOnly, HeldInUse };

static FileHold HoldOn(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return NotHeld;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return HeldReadOnly;
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return NotHeld;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION ? HeldInUse : NotHeld;
}

// The first of the files held, said with what frees it; ExitLoaded when none is.
static int ReportHeldFile(const std::wstring& folder, const std::vector<std::wstring>& names,
                          const wchar_t* gameName, const wchar_t* done, const wchar_t* again)
{
    for (const std::wstring& name : names) {
        const FileHold hold = HoldOn(folder + name);
        if (hold == HeldReadOnly) {
            PrintError(L"error: %ls beside %ls is marked read-only; %ls", name.c_str(), gameName,
                       done);
            PrintError(L"clear its read-only mark (Windows: the file's Properties; Linux:"
                       L" chmod u+w), then %ls",
                       again);
            return ExitFolderNotWritable;
        }
        if (hold == HeldInUse) {
            PrintError(L"error: %ls beside %ls is in use by a running program; %ls",
                       name.c_str(), gameName, done);
            PrintError(L"close the game, then %ls", again);
            return ExitFolderNotWritable;
        }
    }
    return ExitLoaded;
}

static int ReportFolderNotWritable(const std::wstring& folder, DWORD error, const wchar_t* done)
{
    PrintError(L"error: cannot write in the game's folder %ls (error %lu); %ls", folder.c_str(),
               error, done);
    if (error == ERROR_SHARING_VIOLATION)
        PrintError(L"a file there is in use: close the game first");
    else
        PrintError(L"run the loader as administrator, or move the game to a folder of yours");
    return ExitFolderNotWritable;
}

// Removes the fresh copy of a target that was never renamed into place; false, with
// where it stays said, when it cannot be removed (a read-only copy of a read-only source).
static bool TakeBackCopy(const std::wstring& target, const std::wstring& fresh)
{
    if (DeleteFileW(fresh.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND)
        return true;
    PrintError(L"error: the new %ls could not be taken back: it lies there as %ls",
               FileNamePart(target.c_str()), FileNamePart(fresh.c_str()));
    return false;
}

// The two files in place, or neither: fresh copies under temporary names first, then
// renamed over what lay there (ours, kept aside until the end).
static int PlaceFiles(const std::wstring& folder, const std::wstring* sources,
                      const std::wstring* targets)
{
    std::wstring fresh[2], kept[2];
    bool existed[2];
    for (int i = 0; i < 2; ++i) {
        fresh[i] = targets[i] + L".dvarconsole-new";
        kept[i] = targets[i] + L".dvarconsole-old";
        existed[i] = GetFileAttributesW(targets[i].c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    for (int i = 0; i < 2; ++i) {
        if (!CopyFileW(sources[i].c_str(), fresh[i].c_str(), FALSE)) {
            const DWORD error = GetLastError();
            // What the failed copy left under its name goes where it can, unchecked:
            // what stood in its way there (a folder) is not ours to name.
            DeleteFileW(fresh[i].c_str());
            bool undone = true;
            for (int j = 0; j < i; ++j)
                undone = TakeBackCopy(targets[j], fresh[j]) && undone;
            return ReportFolderNotWritable(folder, error, undone ? L"nothing was copied"
                                                                 : L"not all could be undone");
        }
    }
    int placed = 0;
    DWORD error = 0;
    bool undone = true;
    for (; placed < 2; ++placed) {
        const int i = placed;
        if (existed[i] && !MoveFileExW(targets[i].c_str(), kept[i].c_str(),
                                       MOVEFILE_REPLACE_EXISTING)) {
            error = GetLastError();
            break;
        }
        if (!MoveFileExW(fresh[i].c_str(), targets[i].c_str(), 0)) {
            error = GetLastError();
            if (existed[i] && !MoveFileExW(kept[i].c_str(), targets[i].c_str(), 0)) {
                PrintError(L"error: the earlier %ls could not be put back: it lies there as %ls",
                           FileNamePart(targets[i].c_str()), FileNamePart(kept[i].c_str()));
                undone = false;
            }
            break;
        }
    }
    if (placed < 2) {
        // Undone in turn, each step checked: what could not be put back is named.
        for (int i = placed - 1; i >= 0; --i) {
            const bool taken = DeleteFileW(targets[i].c_str()) != 0;
            if (!taken) {
                PrintError(L"error: the new %ls could not be taken back: it is still there",
                           FileNamePart(targets[i].c_str()));
                undone = false;
            }
            if (existed[i] && (!taken || !MoveFileExW(kept[i].c_str(), targets[i].c_str(), 0))) {
                PrintError(L"error: the earlier %ls could not be put back: it lies there as %ls",
                           FileNamePart(targets[i].c_str()), FileNamePart(kept[i].c_str()));
                undone = false;
            }
        }
        for (int i = placed; i < 2; ++i)
            undone = TakeBackCopy(targets[i], fresh[i]) && undone;
        return ReportFolderNotWritable(folder, error, undone ? L"nothing was changed there"
                                                             : L"not all could be undone");
    }
    for (int i = 0; i < 2; ++i)
        if (existed[i] && !DeleteFileW(kept[i].c_str()))
            PrintInfo(L"the copy it replaced stays as %ls (error %lu); --uninstall removes it",
                      FileNamePart(kept[i].c_str()), GetLastError());
    return ExitLoaded;
}

// Ours in place wins (it is updated, and no second name is added: the module would go
// in twice); else the best free name whose drop-in the loader has.
static const DropInChoice* ChooseName(const std::vector<DropInChoice>& choices,
                                      std::wstring* source, const wchar_t** missing)
{
    *missing = nullptr;
    for (const DropInChoice& choice : choices) {
        if (choice.beside == OurFile) {
            *source = DropInSource(choice.name);
            if (source->empty())
                *missing = choice.name;
            return source->empty() ? nullptr : &choice;
        }
    }
    for (const DropInChoice& choice : choices) {
        if (choice.beside != NoFile)
            continue;
        *source = DropInSource(choice.name);
        if (!source->empty())
            return &choice;
        if (*missing == nullptr)
            *missing = choice.name;
    }
    return nullptr;
}

static void TellNextSteps(const wchar_t* name)
{
    PrintInfo(L"Start the game as usual: the console opens once the game's window is up.");
    if (!RunsUnderWine())
        return;
    std::wstring stem(name, std::wcslen(name) - 4);
    // Lines shorter than a console window is wide, so that none wraps.
    PrintInfo(L"Under Wine, Proton and on the Steam Deck the game takes %ls", name);
    PrintInfo(L"only with this launch option (Steam: the game's Properties, Launch Options;");
    PrintInfo(L"single player and multiplayer each have their own):");
    PrintInfo(L"WINEDLLOVERRIDES=\"%ls=n,b\" %%command%%", stem.c_str());
}

int InstallDropIn(const wchar_t* given, const std::wstring& dll)
{
    const std::wstring game = GamePath(given);
    std::vector<DropInChoice> choices;
    const int found = FindDropInChoices(game, &choices);
    if (found != ExitLoaded)
        return found;
    const std::wstring folder = FolderOf(game);
    const wchar_t* gameName = FileNamePart(game.c_str());
    if (WhatLiesAt(folder + ModuleFileName) == OtherFile) {
        PrintError(L"error: another program's %ls lies beside %ls; it was left as it is and"
                   L" nothing was copied",
                   ModuleFileName, gameName);
        return ExitFileInTheWay;
    }
    std::wstring source;
    const wchar_t* missing = nullptr;
    const DropInChoice* chosen = ChooseName(choices, &source, &missing);
    if (chosen == nullptr && missing != nullptr) {
        PrintError(L"error: the drop-in %ls is not in the loader's drop-in folder %ls; unpack"
                   L" the whole ZIP",
                   missing, (LoaderFolder() + L"drop-in").c_str());
        return ExitDllMissing;
    }
    if (chosen == nullptr) {
        PrintError(L"error: every drop-in name %ls loads is another program's DLL beside it;"
                   L" they were left as they are and nothing was copied: start"
                   L" DvarConsoleLoader before the game instead",
                   gameName);
        return ExitFileInTheWay;
    }
    const int checked = CheckDllFile(dll.c_str());
    if (checked != ExitLoaded)
        return checked;
    // Copied as DvarConsole.dll, another program's DLL would be taken for ours by the
    // next --install and --uninstall.
    if (!IsOurModule(dll.c_str())) {
        PrintError(L"error: %ls is not DvarConsole's module (its version resource does not"
                   L" name DvarConsole); nothing was copied",
                   dll.c_str());
        return ExitNotOurDll;
    }
    const std::vector<std::wstring> replaced = {ModuleFileName, chosen->name};
    const int held = ReportHeldFile(folder, replaced, gameName, L"nothing was copied",
                                    L"install again");
    if (held != ExitLoaded)
        return held;
    const std::wstring sources[2] = {dll, source};
    const std::wstring targets[2] = {folder + ModuleFileName, folder + chosen->name};
    const int placed = PlaceFiles(folder, sources, targets);
    if (placed != ExitLoaded)
        return placed;
    for (const DropInChoice& choice : choices)
        if (choice.beside == OtherFile)
            PrintInfo(L"%ls beside %ls is another program's: it was left as it is",
                      choice.name, gameName);
    PrintInfo(L"%ls and %ls are now beside %ls in %ls", ModuleFileName, chosen->name, gameName,
              folder.c_str());
    if (chosen->loadedBy == ImportedByWineUser32)
        TellWineUser32Loads();
    TellNextSteps(chosen->name);
    return ExitLoaded;
}

int UninstallDropIn(const wchar_t* given)
{
    const std::wstring game = GamePath(given);
    std::vector<std::wstring> imported, delayLoaded;
    const int read = ReadProgramImports(game.c_str(), &imported, &delayLoaded);
    if (read != ExitLoaded)
        return read;
    const std::wstring folder = FolderOf(game);
    // Ours under each name, and what an install that could not finish left of ours
    // under the names it copies and keeps aside with; another program's file is said
    // in its place.
    std::vector<std::wstring> ours;
    std::vector<std::pair<std::wstring, bool>> steps;  // a name, and whether it is ours
    std::vector<std::wstring> names;
    names.push_back(ModuleFileName);
    for (const wchar_t* name : DropInNames)
        names.push_back(name);
    for (const std::wstring& name : names) {
        for (const wchar_t* suffix : {L"", L".dvarconsole-old", L".dvarconsole-new"}) {
            const FileBeside beside = WhatLiesAt(folder + name + suffix);
            if (beside == OurFile) {
                ours.push_back(name + suffix);
                steps.push_back(std::make_pair(name + suffix, true));
            } else if (beside == OtherFile && *suffix == L'\0') {
                steps.push_back(std::make_pair(name, false));
            }
        }
    }
    const int held = ReportHeldFile(folder, ours, FileNamePart(game.c_str()),
                                    L"nothing was removed", L"run --uninstall again");
    if (held != ExitLoaded)
        return held;
    int removed = 0;
    for (const std::pair<std::wstring, bool>& step : steps) {
        if (!step.second) {
            PrintInfo(L"%ls is another program's: it was left as it is", step.first.c_str());
            continue;
        }
        if (!DeleteFileW((folder + step.first).c_str()))
            return ReportFolderNotWritable(folder, GetLastError(), L"not all was removed");
        PrintInfo(L"removed %ls", step.first.c_str());
        ++removed;
    }
    if (DeleteFileW((folder + DropInLogFileName).c_str()))
        PrintInfo(L"removed %ls", DropInLogFileName);
    if (removed == 0)
        PrintInfo(L"nothing of DvarConsole's lies beside %ls", FileNamePart(game.c_str()));
    else
        PrintInfo(L"the list files CustomDvars1.txt to CustomDvars10.txt are yours: they stay");
    return ExitLoaded;
}
