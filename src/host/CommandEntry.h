// The way out into the game: its console-command entries and the submission of one
// command text to the entry of the current host mode.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define HOST_CDECL __cdecl
#else
#define HOST_CDECL
#endif

// The game's entry: cdecl, called as (0, text); the result is ignored and the text is
// only valid until the call returns.
typedef int(HOST_CDECL* HostCommandEntry)(int, const char*);

extern const unsigned char CommandEntrySignature[19];
extern const char CommandEntryMask[];

const std::uintptr_t CommandEntryScanStart = 0x00400000;
const std::uintptr_t CommandEntryScanCount = 0x0FFFFFFF;
const std::uintptr_t FourDeltaOneCommandEntry = 0x004C1030;

// Scans the game's memory for the single player / multiplayer entry; called once.
void ResolveCommandEntry();

// The entry that ResolveCommandEntry found, or 0.
std::uintptr_t ScannedCommandEntry();

// Whether a text sent now would reach an entry: false in single player and multiplayer
// when the scan found none (the Four Delta One way has its own check at each call).
bool CommandTextReachesGame();

// Sends one NUL-terminated text by the current host mode. An empty text sends nothing.
void SubmitCommandText(const char* text);

void SubmitSinglePlayer(const char* text);
void SubmitMultiplayer(const char* text);
void SubmitFourDeltaOne(const char* text);
