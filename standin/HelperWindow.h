// A helper window of the game's process on a thread of its own, as an overlay, a tool
// injected beside the module or a game's own helper window is.
#pragma once

// Starts the thread and returns once its window is shown (windowed build only). With
// a time, the thread destroys its window that long after the first command arrived
// and runs on without one, answering nothing.
void OpenHelperWindow(unsigned long endsAfterMs);

// A command entry took a text (the first one starts the helper window's clock).
void NoteCommandArrived();
