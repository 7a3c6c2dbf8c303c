// The stand-in game's log for the tests: every call of its entries, every command its
// frame loop ran, and the events of its run, one line each.
#pragma once

// The log's file; no log is written until it is set.
void SetLogPath(const char* path);

// With a file, every text the frame loop runs goes there as it is, and the log keeps
// only counts and times of the calls (see LogCallCounts): cheap for a list of megabytes.
void SetRanTextFile(const char* path);

// One line for a call: its kind, the first argument, the text as hex and the number of
// console-lock calls so far.
void LogCall(const char* kind, int first, const char* text);

// A text the frame loop is about to run: logged, and written to the ran-text file.
void LogRanText(const char* text);
void FlushRanText();

// With a ran-text file, one line for each frame that ran texts: how many, their bytes,
// and whether the last one ended a line ("frame texts=N bytes=B ends_line=yes|no").
void LogFrameTexts(unsigned texts, unsigned long bytes, bool endsLine);

// One line as it is.
void LogEvent(const char* what);

// The count and first and last time of each kind of call, when they were counted
// instead of logged one by one.
void LogCallCounts();

// Counts a call of the console lock by the scanned entry.
void CountLockCall();
