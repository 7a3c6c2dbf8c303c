// The ten command list files: the "!load" rows of the console's command table, one per
// file, and the creation of the files that are missing.
#pragma once

#include "console/CommandTable.h"

#include <cstddef>

// "CustomDvars1.txt" .. "CustomDvars10.txt", relative to the working directory.
extern const char* const CommandListFileNames[10];

// "!load1" .. "!load10": each announces itself and replays its file (LoadCommandList).
const std::size_t CommandListRowCount = 10;
extern const CommandRow CommandListRows[CommandListRowCount];

// Creates, empty, whichever of the ten files are missing; existing files are left
// exactly as they are.
void EnsureCommandListFiles();
