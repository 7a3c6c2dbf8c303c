// The stand-in game as a game that imports system DLLs a drop-in loader is named after.
#pragma once

// Calls dinput8.dll, version.dll, d3d9.dll and winmm.dll as a game does at start (the
// one named FIRST, "d3d9", before the others) and logs each result and which file each
// DLL was loaded from, for a test to compare with the system's own.
void CallSystemDlls(const char* first);
