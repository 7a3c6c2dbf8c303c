// Makes sure only one copy of the module in a process runs the console and its reader.
#pragma once

// True for the first copy of the module in this process, which goes on to start the
// worker; false for any later copy (loaded again by hand or from another path), which
// must then do nothing more.
bool ClaimConsoleForProcess();
