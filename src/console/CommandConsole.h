// The worker thread's command loop: banner, then one typed line after another.
#pragma once

#include <cstdio>

#if defined(_WIN32)
#define WORKER_CALL __stdcall
#else
#define WORKER_CALL
#endif

// The worker's thread routine, in the form the platform's thread start wants. The
// parameter is unused. It returns only when standard input has ended for good.
unsigned long WORKER_CALL CommandConsoleThread(void* parameter);

// The loop itself on any pair of streams: resolves the command entry, greets, then
// reads lines until the input ends for good.
void RunCommandConsole(std::FILE* input, std::FILE* output);
