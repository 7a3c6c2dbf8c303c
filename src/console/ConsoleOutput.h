// Where the module's messages go: standard output, unless the loop was started on
// another stream.
#pragma once

#include <cstdio>

void SetConsoleOutput(std::FILE* stream);
void ConsolePrint(const char* text);
