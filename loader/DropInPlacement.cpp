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
// - Best first: an import before a delay-load (loaded at the game's start for certain,
//   a delay-load only once its first function is called); then in the order of the
//   table in shared/DropInFiles.h.
// - A file is ours when its version resource names the product DvarConsole. Another
//   program's file is never written over, renamed or removed.
// - Nothing is half done: both files are copied to temporary names in the game's
//   folder first, then renamed into place; when the second rename fails, the first is
//   taken back and what lay there before is put back.
#include "Loader.h"
#include "shared/DropInFiles.h"
#include "shared/GameProcess.h"

#include <cwchar>

enum FileBeside { NoFile, OurFile, OtherFile };

struct DropInChoice {
    const wchar_t* name;
    bool delayLoaded;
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
    return ReadProductName(path.c_str()) == L"DvarConsole" ? OurFile : OtherFile;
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
                choices->push_back(DropInChoice{name, delayed != 0, WhatLiesAt(folder + name)});
        }
    }
    if (choices->empty()) {
        PrintError(L"%ls loads none of the drop-in names (%ls) from its folder: start"
                   L" DvarConsoleLoader before the game instead",
                   FileNamePart(game.c_str()), JoinedNames(DropInNames, DropInNameCount).c_str());
        return ExitNoDropInName;
    }
    return ExitLoaded;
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
    for (const DropInChoice& choice : choices)
        PrintInfo(L"  %-12ls %-13ls %ls", choice.name,
                  choice.delayLoaded ? L"delay-loaded" : L"imported", BesideText(choice.beside));
    const FileBeside module = WhatLiesAt(FolderOf(game) + ModuleFileName);
    PrintInfo(L"  %-26ls %ls", ModuleFileName,
              module == NoFile ? L"not there"
                               : module == OurFile ? L"ours" : L"another program's file");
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
            DeleteFileW(fresh[0].c_str());
            DeleteFileW(fresh[1].c_str());
            return ReportFolderNotWritable(folder, error, L"nothing was copied");
        }
    }
    int placed = 0;
    DWORD error = 0;
    for (; placed < 2; ++placed) {
        const int i = placed;
        if (existed[i] && !MoveFileExW(targets[i].c_str(), kept[i].c_str(),
                                       MOVEFILE_REPLACE_EXISTING)) {
            error = GetLastError();
            break;
        }
        if (!MoveFileExW(fresh[i].c_str(), targets[i].c_str(), 0)) {
            error = GetLastError();
            if (existed[i])
                MoveFileExW(kept[i].c_str(), targets[i].c_str(), 0);
            break;
        }
    }
    if (placed < 2) {
        for (int i = placed - 1; i >= 0; --i) {
            DeleteFileW(targets[i].c_str());
            if (existed[i])
                MoveFileExW(kept[i].c_str(), targets[i].c_str(), 0);
        }
        DeleteFileW(fresh[0].c_str());
        DeleteFileW(fresh[1].c_str());
        return ReportFolderNotWritable(folder, error, L"nothing was changed there");
    }
    for (int i = 0; i < 2; ++i)
        if (existed[i])
            DeleteFileW(kept[i].c_str());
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
    std::vector<const wchar_t*> ours;
    ours.push_back(ModuleFileName);
    for (const wchar_t* name : DropInNames)
        ours.push_back(name);
    int removed = 0;
    for (const wchar_t* name : ours) {
        const FileBeside beside = WhatLiesAt(folder + name);
        if (beside == OtherFile)
            PrintInfo(L"%ls is another program's: it was left as it is", name);
        if (beside != OurFile)
            continue;
        if (!DeleteFileW((folder + name).c_str()))
            return ReportFolderNotWritable(folder, GetLastError(), L"not all was removed");
        PrintInfo(L"removed %ls", name);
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
