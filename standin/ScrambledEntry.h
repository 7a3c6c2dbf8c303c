// The stand-in game's start-up stub, as store DRM wraps a game in: the scanned entry's
// code is scrambled before any of the game runs, and put right by the main thread.
#pragma once

// When the game was started with --scrambled-entry: the main thread runs for that long
// (the stub's work) with the signature absent, then restores the entry's code.
void RunStartUpStub(unsigned long ms);

// When the game was started with --import-table-gone: as a stub that filled the imports
// itself and dropped the tables it read them from, the header's import directory is
// left pointing at a page of the image that can no longer be read.
void DropImportTable();
