// The stand-in game's own output: "[game]" lines through its C run-time's standard
// streams, as an engine prints.
#pragma once

// What the game does, on its standard output.
void Say(const char* format, ...);

// What went wrong, and the usage, on its standard error.
void SayError(const char* format, ...);
