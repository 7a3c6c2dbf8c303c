// The game's images whose imports the drop-in points at its wrappers: the game's
// executable, and each DLL of the game's own, loaded from the game's folder before the
// drop-in (found at the entry point) or after it (told by the system loader's notice of
// each load, under its lock). A game built on a windowing library pumps its messages in
// that library's DLL, not in its executable. The notice only notes the image; the walk
// over its imports is the drop-in thread's, at its next look.
#include "DropIn.h"

#include <psapi.h>

#include <cwchar>

// Enough for a game's own DLLs; more are left unwatched.
static const LONG MaxGameImages = 64;
// The images, the executable first; a slot is null once its DLL is unloaded.
static HMODULE volatile gameImages[MaxGameImages];
static volatile LONG gameImageCount = 0;
static wchar_t gameFolder[DropInPathCapacity] = L"";  // with its last backslash
static size_t gameFolderLength = 0;

static void NoteGameImage(HMODULE image)
{
    for (LONG i = 0; i < gameImageCount; ++i) {
        if (gameImages[i] == image)
            return;
    }
    if (gameImageCount >= MaxGameImages)
        return;
    gameImages[gameImageCount] = image;
    InterlockedIncrement(&gameImageCount);
}

// True when PATH (of LENGTH characters) names a file right in the game's folder.
static bool InGameFolder(const wchar_t* path, size_t length)
{
    if (length <= gameFolderLength)
        return false;
    if (CompareStringOrdinal(path, static_cast<int>(gameFolderLength), gameFolder,
                             static_cast<int>(gameFolderLength), TRUE) != CSTR_EQUAL)
        return false;
    for (size_t i = gameFolderLength; i < length; ++i) {
        if (path[i] == L'\\' || path[i] == L'/')
            return false;
    }
    return true;
}

// The system loader's notice of a DLL loaded or unloaded, as ntdll gives it.
struct LoaderNoticeName {
    USHORT length;  // in bytes
    USHORT capacity;
    const wchar_t* text;
};
struct LoaderNotice {
    ULONG flags;
    const LoaderNoticeName* fullName;
    const LoaderNoticeName* baseName;
    void* base;
    ULONG size;
};
static const ULONG DllLoadedNotice = 1;
static const ULONG DllUnloadedNotice = 2;
typedef LONG(NTAPI* NoticeCallback)(ULONG, const LoaderNotice*, void*);
typedef LONG(NTAPI* RegisterNoticeFunction)(ULONG, NoticeCallback, void*, void**);

// Under the loader's lock, on the loading thread: memory and kernel32 calls only.
static LONG NTAPI OnDllNotice(ULONG reason, const LoaderNotice* notice, void*)
{
    HMODULE image = static_cast<HMODULE>(notice->base);
    if (reason == DllLoadedNotice && notice->fullName != nullptr &&
        InGameFolder(notice->fullName->text, notice->fullName->length / sizeof(wchar_t)) &&
        image != DropInModule())
        NoteGameImage(image);
    if (reason == DllUnloadedNotice) {
        for (LONG i = 0; i < gameImageCount; ++i) {
            if (gameImages[i] == image)
                gameImages[i] = nullptr;
        }
    }
    return 0;
}

void FindGameImages(const wchar_t* folder)
{
    const size_t length = std::wcslen(folder);
    if (length >= DropInPathCapacity)
        return;
    std::wmemcpy(gameFolder, folder, length + 1);
    gameFolderLength = length;
    NoteGameImage(GetModuleHandleW(nullptr));
    // Later loads first, so that none falls between the list and the notices.
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    const RegisterNoticeFunction registerNotice =
        ntdll == nullptr ? nullptr
                         : reinterpret_cast<RegisterNoticeFunction>(reinterpret_cast<void*>(
                               GetProcAddress(ntdll, "LdrRegisterDllNotification")));
    void* cookie = nullptr;
    if (registerNotice != nullptr)
        registerNotice(0, OnDllNotice, nullptr, &cookie);
    HMODULE loaded[256];
    DWORD bytes = 0;
    if (!K32EnumProcessModules(GetCurrentProcess(), loaded, sizeof loaded, &bytes))
        return;
    const DWORD count = bytes / sizeof loaded[0] < 256 ? bytes / sizeof loaded[0] : 256;
    for (DWORD i = 0; i < count; ++i) {
        static wchar_t path[DropInPathCapacity];  // under the loader lock: one caller
        const DWORD pathLength = GetModuleFileNameW(loaded[i], path, DropInPathCapacity);
        if (pathLength != 0 && pathLength < DropInPathCapacity && loaded[i] != DropInModule() &&
            InGameFolder(path, pathLength))
            NoteGameImage(loaded[i]);
    }
}

void ForEachGameImage(void (*visit)(HMODULE image))
{
    const LONG count = gameImageCount;
    for (LONG i = 0; i < count; ++i) {
        const HMODULE image = gameImages[i];
        if (image != nullptr)
            visit(image);
    }
}
