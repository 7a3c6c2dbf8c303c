// A console the windowed game makes itself, before any module is loaded: as a game
// with a log console does, and as Windows Terminal shows such a console, its window
// never visible.
#pragma once

// Makes the console, writes the game's first line into it and hides its window; false,
// with why said, when no console could be made.
bool OpenOwnConsole();

// One line for the log as the game ends: whether its console is still the one it made
// ("own console kept") or another one took its place ("own console lost").
void LogOwnConsoleAtEnd();
