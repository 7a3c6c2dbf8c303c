// Lets the console be read again after its end-of-input key (Ctrl+Z, Enter).
#include "console/ConsolePlatform.h"

#include <windows.h>

#include <cstdio>
#include <io.h>

// The run-time marks a text-mode descriptor as at its end when a read gives nothing or
// meets Ctrl+Z, and some run-times (Wine's among them) then answer every later read
// with "end" without asking the console again; clearerr clears only the stream, and the
// seek that would clear the mark fails on a console. So the stream is given a fresh
// descriptor on the same console handle, which has no mark.
void ResumeConsoleInput(std::FILE* stream)
{
    std::clearerr(stream);
    const int descriptor = _fileno(stream);
    const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
    HANDLE copy = nullptr;
    if (console == INVALID_HANDLE_VALUE ||
        !DuplicateHandle(GetCurrentProcess(), console, GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return;
    const int fresh = _open_osfhandle(reinterpret_cast<intptr_t>(copy), 0x4000);
    if (fresh == -1) {
        CloseHandle(copy);
        return;
    }
    // _dup2 closes the descriptor's old handle; when that was the process's standard
    // input, the process keeps a valid one: the handle now behind the descriptor.
    const bool wasStandardInput = console == GetStdHandle(STD_INPUT_HANDLE);
    if (_dup2(fresh, descriptor) == 0 && wasStandardInput)
        SetStdHandle(STD_INPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)));
    _close(fresh);
}
