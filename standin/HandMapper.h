// Places a DLL into the stand-in game the way hand-mapping injectors do, without the
// system loader, so the tests can show the module working when loaded that way.
#pragma once

#include <windows.h>

struct HandMapped {
    unsigned char* base;  // null when the module could not be mapped
    char report[640];     // one line: where it went and with which protections, or why not
};

// Reads the file, maps it into fresh memory (at its preferred base when that is free),
// applies its relocations, binds its imports, then runs its TLS callbacks and its entry
// point with the process-attach notification on a new thread, and waits for that thread.
// With everyPageReadWriteExecute every page stays read-write-execute, as lazy injectors
// leave them; otherwise each section gets the protection its characteristics ask for and
// the headers are made read-only.
HandMapped HandMapModule(const char* path, bool everyPageReadWriteExecute);
