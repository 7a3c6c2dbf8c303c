// The stand-in game's command entries and the memory set aside for decoy copies of
// the entry's signature.
#pragma once

extern "C" {
// Called by the scanned entry with the id it pushed, as the game's entry calls its
// console lock.
int StandInLockConsole(int id);
// Where the entries land once their prologue has run; both are cdecl (0, text).
int StandInScannedCommand(int first, const char* text);
int StandInFourDeltaOneCommand(int first, const char* text);

// Code labels from GameEntries.cpp.
extern unsigned char StandInScannedEntry[];
extern unsigned char StandInFourDeltaOneEntry[];
extern unsigned char StandInDecoyPages[];  // five pages of data, below the entry
}

const unsigned StandInDecoyPageCount = 5;

// Makes the scanned entry's code that of another build of the game: its last compared
// byte differs, so the signature is no longer there (the entry still works).
void RemoveEntrySignature();

// Puts a working copy of the scanned entry in a page of its own at at, which must be
// free: the entry a scan finds when the image's is taken away. False if it is not free.
bool PlaceEntryCopy(unsigned char* at);
