// The module's console under Wine, kept by a process of the module's own (the system's
// rundll32 running this module's KeepConsoleForGame) so that the game is never attached
// to it. Windows only.
#pragma once

#include <windows.h>

// The module's console window's title.
const char ConsoleWindowTitle[] = "Corvel's Console";

// Starts the keeper, which makes a console, and gives the game handles of that
// console's input and screen, and an event the keeper sets when the console signals a
// break key. False, with the keeper gone, when the module has no file to start it from
// (mapped by hand, or a path with a comma and no short name), the keeper could not
// make its console within 30 s, or the handles it gave do not work in the game.
bool OpenConsoleInKeeperProcess(HANDLE* input, HANDLE* screen, HANDLE* breakEvent);

// The keeper's entry, run by rundll32 with "GAME-PID HANDOFF-ADDRESS BREAK-EVENT": makes
// the console, hands its handles over into the game and stays until the game ends.
extern "C" void CALLBACK KeepConsoleForGame(HWND, HINSTANCE, LPSTR arguments, int);
