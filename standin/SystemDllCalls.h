// The stand-in game as a game that imports system DLLs a drop-in loader is named after.
#pragma once

// Calls the variant's system DLL as a game does at start and logs each result and which
// file the DLL was loaded from, for a test to compare with the system's own.
void CallSystemDlls();
