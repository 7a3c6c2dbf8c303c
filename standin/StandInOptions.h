// The stand-in game's command line: what each test asks of it.
#pragma once

struct StandInOptions {
    const char* module = nullptr;          // --module: loaded by the game itself
    const char* secondModule = nullptr;    // --module2: a second copy, from another path
    const char* handMapPath = nullptr;     // --hand-map / --hand-map-rwx
    bool handMapRwx = false;
    bool reserveModuleBase = false;
    const char* consoleDump = nullptr;     // --dump-console: the console screen at the end
    const char* detachWriter = nullptr;    // --detach-writer: a DLL of the game's, loaded first
    bool ownConsole = false;               // --own-console: a console the game makes itself
    const char* logPath = nullptr;         // --log
    const char* ranTextPath = nullptr;     // --ran-to
    const char* frameTimesPath = nullptr;  // --frame-times: each frame's gap, at the end
    unsigned long exitAfterMs = 0;         // --exit-after-ms; 0: until quit or close
    bool noSignature = false;
    bool noFourDeltaOne = false;
    bool decoys = false;
    bool freeAfterLoad = false;
    bool churn = false;
    const char* shrinkingView = nullptr;
    unsigned long scrambledMs = 0;         // --scrambled-entry
    unsigned long commandBufferBytes = 0;  // --command-buffer; 0: the default
    unsigned long frameMs = 0;             // --frame-ms; 0: the default
    unsigned long mapLoadMs = 0;           // --stall-ms: how long a "map" takes
    bool hiddenWindow = false;             // --hidden-window: the game's window never shown
    bool importTableGone = false;          // --import-table-gone: its import directory
                                           // left on a page that cannot be read
    bool helperWindow = false;             // --helper-window: a second window, its own thread
    unsigned long helperWindowEndsMs = 0;  // --helper-window-ends: that helper, its window
                                           // destroyed this long into the commands
    unsigned long restartMs = 0;           // --restart-ms: how long a "vid_restart" takes
    bool pumpPageExecutable = false;       // --pump-page-executable: code run on the page
                                           // of the pump's import slot (PumpImportPage.h)
};

// Reads the switches; false, with the usage said, for one it does not know.
bool ParseStandInOptions(int argc, char** argv, StandInOptions* options);
