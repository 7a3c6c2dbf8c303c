// Makes sure only one copy of the module in a process runs the console and its reader.
#pragma once

// The name of the mutex the first copy holds, with the process id in decimal in place
// of %lu. The loader opens it to tell a player the module is in the game already.
const wchar_t* const ConsoleClaimNameFormat = L"Local\\DvarConsole.%lu";

// True for the first copy of the module in this process, which goes on to start the
// worker; false for any later copy (loaded again by hand or from another path), which
// must then do nothing more.
bool ClaimConsoleForProcess();
