// The stand-in's shrinking view: a file mapped as code, then cut short by another
// program. The system still reports the view as committed readable code, but a read of
// a page past the file's new end faults (an in-page error on Windows, where the file is
// on a share or a drive that goes away; an access violation under Wine).
#include "ShrinkingView.h"

#include "GameEntries.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>

namespace {

const DWORD ViewSize = 16 * 4096;  // sixteen pages, every one of them cut off

void (*logLine)(const char* line) = nullptr;

void Complain(const char* what)
{
    char line[128];
    std::snprintf(line, sizeof line, "shrinking view: %s (error %lu)", what, GetLastError());
    logLine(line);
}

}  // namespace

bool PrepareShrinkingView(const char* path, void (*log)(const char* line))
{
    logLine = log;
    const HANDLE file =
        CreateFileA(path, GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        Complain("cannot create the file");
        return false;
    }
    static unsigned char padding[ViewSize];  // int3, as between a program's functions
    for (unsigned char& byte : padding)
        byte = 0xCC;
    DWORD written = 0;
    if (!WriteFile(file, padding, ViewSize, &written, nullptr) || written != ViewSize) {
        Complain("cannot write the file");
        return false;
    }
    const HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_EXECUTE_READ, 0, 0, nullptr);
    if (mapping == nullptr) {
        Complain("cannot map the file as code");
        return false;
    }
    // The view and the entry above it must lie in the range the module scans, and where
    // the system would put a view is its own choice (Wine 10 puts some above it): the
    // first free place from 16 MiB up, a step of the allocation granularity at a time.
    unsigned char* view = nullptr;
    unsigned char* entry = nullptr;
    for (std::uintptr_t base = 0x01000000; base + 2 * ViewSize <= 0x10000000; base += 0x10000) {
        view = static_cast<unsigned char*>(MapViewOfFileEx(
            mapping, FILE_MAP_READ | FILE_MAP_EXECUTE, 0, 0, 0, reinterpret_cast<void*>(base)));
        if (view == nullptr)
            continue;
        entry = view + ViewSize;
        if (PlaceEntryCopy(entry))
            break;
        UnmapViewOfFile(view);
        view = nullptr;
    }
    if (view == nullptr) {
        Complain("no room for the view and the entry above it in the range the module scans");
        return false;
    }
    RemoveEntrySignature();

    char line[128];
    std::snprintf(line, sizeof line, "shrinking view at %p size %lu, entry at %p",
                  static_cast<void*>(view), static_cast<unsigned long>(ViewSize),
                  static_cast<void*>(entry));
    log(line);
    // Asked of the open handle, as the game would; the cut may come from anywhere.
    for (int waited = 0; waited < 600; ++waited) {
        LARGE_INTEGER size;
        if (GetFileSizeEx(file, &size) && size.QuadPart < ViewSize) {
            std::snprintf(line, sizeof line, "view's file shrank to %lld bytes", size.QuadPart);
            log(line);
            return true;
        }
        Sleep(100);
    }
    Complain("the file was not shrunk within 60 s");
    return false;
}
