// What the command loop needs from the platform beyond the C library.
#pragma once

#include <cstdio>

#include <string>

// The worker's first job, before it reads or prints anything: the console the loop
// reads and writes, with streams of its own on it (ConsoleInputStream and
// ConsoleOutputStream). Natively the loop keeps the standard streams.
void BindConsoleStreams();

// The streams the loop reads and writes once the console is bound. They are the
// module's own: the game's standard streams are never used or changed.
std::FILE* ConsoleInputStream();
std::FILE* ConsoleOutputStream();

// True if the stream reads from an interactive console rather than a pipe or file,
// so that an end of input there is the user's key and not the end for good.
bool InputIsInteractiveConsole(std::FILE* stream);

// One line typed into an interactive console, without its line break, in the text the
// game takes. False when the read gave no line: the end-of-input key, or a read the
// console cut short; the console can be read again.
bool ReadConsoleLine(std::FILE* input, std::string* line);

// Takes the close command away from the process's console window. True only if the
// window's title bar can no longer close it.
bool DisableConsoleClose();

// True where closing the console's window ends the game and nothing can keep it from
// closing: under Wine, a console the module had to make in the game itself.
bool ConsoleCloseEndsGame();
