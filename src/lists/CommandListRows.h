// The "!load" rows of the console's command table, one per command list file.
#pragma once

#include "console/CommandTable.h"

#include <cstddef>

const std::size_t CommandListRowCount = 10;
extern const CommandRow CommandListRows[CommandListRowCount];
