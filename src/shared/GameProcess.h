// What the module, the loader and the drop-in each need to know of the game's process:
// its main image's kind, whether it runs under Wine, when it shows a window, and how
// often a wait for it looks again. One rule each, so the three never disagree.
//
// The rules:
// - A console program is one whose image says the console subsystem (CUI); every other
//   program is windowed. The headers are read from the image in memory or on disk.
// - Wine is told by its ntdll, which exports its version; Windows' own has no such
//   export.
// - A game is up once a top-level window of its process is visible.
// - Only ProcessHasVisibleWindow calls the window system (user32); the rest use
//   kernel32 alone, so the drop-in may call them before the game is up and under the
//   loader lock.
#pragma once

#include <windows.h>

// How often a wait for the game (its window, its start) looks again.
const DWORD GameUpPollMs = 100;
// A console game shows no window and its reads of the console cannot be seen from
// outside or inside: after this long its start-up is taken to be over.
const DWORD ConsoleGameSettleMs = 2000;

// The PE headers of the process's own main image (the game), as mapped; null when the
// process has none. Reads memory only: safe under the loader lock.
const IMAGE_NT_HEADERS* MainImageHeaders();

// True when SUBSYSTEM (an image's optional header field) is a console program's.
bool IsConsoleSubsystem(WORD subsystem);

// True when the process's main image is a console program; false for a windowed one,
// or when the process has no main image.
bool MainImageIsConsoleProgram();

// True under Wine (Proton included), false on Windows.
bool RunsUnderWine();

// True when process PID has a visible top-level window now. Calls user32: only from a
// thread that may use the window system (not the drop-in's before the module's load).
bool ProcessHasVisibleWindow(DWORD pid);
