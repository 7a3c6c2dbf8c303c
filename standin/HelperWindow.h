// A helper window of the game's process on a thread of its own, as an overlay, a tool
// injected beside the module or a game's own helper window is.
#pragma once

// Starts the thread and returns once its window is shown (windowed build only).
void OpenHelperWindow();
