// The page of the pump's import slot made executable, with code on it that runs while
// the drop-in repoints the slot, as a packed game's import table shares a page with
// its code (--pump-page-executable).
#pragma once

// At start: finds the PeekMessageW import slot of the game's executable or of its
// StandInPump.dll, puts the real function back in it (as a start-up stub that fills the
// imports late), makes its page PAGE_EXECUTE_READ with code on it, and runs that code
// until the drop-in has pointed the slot at its wrapper (10 s at most). Each execute
// fault of that code is counted, not fatal. Logs what it did.
void RunCodeBesidePumpImport();

// Logs the page's protection as VirtualQuery sees it now, with the faults counted so
// far, under the heading WHEN ("at exit").
void LogPumpImportPage(const char* when);
