// The console's command table: built-in words and what each does.
#pragma once

#include <cstddef>

struct CommandRow {
    const char* word;
    void (*action)(int argument);
    int argument;
};

// Fills the table once, in matching order; later calls keep it as it is.
void BuildCommandTable();

// The row whose word is the whole line, byte for byte, or null.
const CommandRow* FindCommandRow(const char* line, std::size_t length);
