// What the process's console window shows, written to a file for the tests.
#pragma once

// Writes the text of the console screen, row by row with trailing blanks dropped.
void DumpConsoleScreen(const char* path);
