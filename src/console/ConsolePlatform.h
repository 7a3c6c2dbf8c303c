// What the command loop needs from the platform beyond the C library.
#pragma once

#include <cstdio>

// The worker's first job, before it reads or prints anything: its console bound to the
// standard streams and the list files made.
void OpenWorkerConsole();

// The streams the loop reads and writes once the console is open: the standard ones,
// or streams of the module's own on the console where the run-time could not point the
// standard ones at it (a windowed game started without standard handles).
std::FILE* ConsoleInputStream();
std::FILE* ConsoleOutputStream();

// True if the stream reads from an interactive console rather than a pipe or file,
// so that an end of input there is the user's key and not the end for good.
bool InputIsInteractiveConsole(std::FILE* stream);

// After the end-of-input key in an interactive console: clears the end on the stream
// and whatever the run-time keeps below it, so the next read asks the console again.
void ResumeConsoleInput(std::FILE* stream);

// Takes the close command away from the process's console window. True only if the
// window's title bar can no longer close it.
bool DisableConsoleClose();
