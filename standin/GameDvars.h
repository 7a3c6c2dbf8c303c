// The stand-in game's console commands: a few dvars, "map", "vid_restart",
// "messagebox", "modal", "crash" and "quit".
#pragma once

// How long "map" holds the main thread, as a map load does (0 unless set).
void SetMapLoadMs(unsigned ms);

// How long "vid_restart" keeps the game without a window and frames (0 unless set).
void SetVideoRestartMs(unsigned ms);

// Runs one console line the way a game console would: a dvar alone shows it, a dvar
// and a value set it, "map NAME" loads a map,
// "vid_restart" makes the window again, "messagebox MS" shows a message box for that
// long, "modal MS" holds the window's move loop that long, "crash" crashes the game,
// "quit" ends it.
void RunConsoleText(const char* text);

// True once "quit" has run.
bool QuitRequested();
