// The stand-in game's main thread: its window (in the windowed build) and its frames.
#pragma once

// Creates and shows the game's window; nothing in the console build.
void OpenGameWindow();

// The window made but never shown, as a program that opens no window of its own.
void SetGameWindowHidden(bool hidden);

// A video restart: destroys the game's window, runs no frames for the time given, and
// makes a new window (windowed build; the console build only waits).
void RestartGameWindow(unsigned ms);

// Answers every waiting window message; false once the window has been closed.
bool PumpGameMessages();

// The time between frames (16 ms unless set).
void SetFrameMs(unsigned ms);

// Waits until the next frame is due; messages wait for the frame's pump.
void WaitForNextFrame();

// Keeps the main thread from frames and messages for the time given, as a map load does.
void HoldMainThread(unsigned ms);

// A message box owned by the game's window, closed after the time given (windowed
// build; the console build only waits). Its loop answers messages; no frame runs.
void ShowMessageBox(unsigned ms);

// The main thread in the window's move loop for the time given, as a held title bar
// keeps it (windowed build; the console build only waits).
void RunMoveLoop(unsigned ms);

// Milliseconds since the window opened (since the frame clock started in the console
// build).
unsigned GameClockMs();

// Calls report(gap, at) for each frame that came more than 100 ms late, with the time
// since the window opened; both in ms.
void ReportSlowFrames(void (*report)(unsigned gapMs, unsigned atMs));

// The longest time between two frames so far: how long the game, and its window,
// did not answer.
unsigned LongestFrameGapMs();

// Keeps every frame's gap from now on (up to 400,000 of them), for --frame-times, and
// ends each frame on its time to the tick rather than to the millisecond.
void KeepFrameTimes();

// The bytes of commands the frame now running ran, kept with the gap that follows it.
void NoteFrameBytes(unsigned long bytes);

// Writes when the window was shown ("shown unix_us=N", by the wall clock) and then, a
// line each, every kept gap between frames in µs and the bytes the frame before it ran.
void WriteFrameTimes(const char* path);
