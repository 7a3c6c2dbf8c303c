// Stand-in game entries for the native tests: real code at the addresses the module
// uses in the game (a signature match inside the scan range, and 0x004C1030), which
// records every call it receives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct EntryCall {
    std::string entry;  // "scanned" or "fourdeltaone"
    int first;
    std::string text;
};

extern std::vector<EntryCall> entryCalls;

// A copy of entryCalls that is safe to take while a console runs on another thread.
std::vector<EntryCall> EntryCallsSnapshot();

// Where PlantScannedEntry puts the signature unless told otherwise.
const std::uintptr_t FakeScannedEntryAddress = 0x00600000;

// Maps a page at the address's page and writes there the entry's signature, followed
// by code that makes it callable as (0, text). False if the page could not be had.
bool PlantScannedEntry(std::uintptr_t address = FakeScannedEntryAddress);

// Maps the page of 0x004C1030 with a callable entry at that address.
bool PlantFourDeltaOneEntry();

// Unmaps whatever was planted.
void RemoveFakeEntries();
