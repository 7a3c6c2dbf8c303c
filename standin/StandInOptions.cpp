// Reads the stand-in game's switches. A switch it does not know, or one without its
// value, ends the game with the usage, so a test never runs a game it did not ask for.
#include "StandInOptions.h"

#include "GameOutput.h"

#include <cstdlib>
#include <cstring>

static void Usage()
{
    SayError("usage: standin-game [--module DLL] [--log FILE] [--exit-after-ms N] [--no-signature]"
             " [--no-fourdeltaone] [--decoys] [--free-after-load]"
             " [--dump-console FILE] [--module2 DLL] [--hand-map DLL] [--hand-map-rwx DLL]"
             " [--reserve-module-base] [--churn] [--command-buffer BYTES] [--frame-ms N]"
             " [--stall-ms N] [--ran-to FILE] [--frame-times FILE] [--shrinking-view FILE]"
             " [--scrambled-entry MS] [--helper-window] [--helper-window-ends MS] [--restart-ms N]"
             " [--detach-writer DLL] [--own-console] [--hidden-window] [--import-table-gone]"
             " [--pump-page-executable]");
}

struct TextSwitch {
    const char* name;
    const char* StandInOptions::*field;
};
static const TextSwitch TextSwitches[] = {
    {"--module", &StandInOptions::module},
    {"--module2", &StandInOptions::secondModule},
    {"--dump-console", &StandInOptions::consoleDump},
    {"--detach-writer", &StandInOptions::detachWriter},
    {"--log", &StandInOptions::logPath},
    {"--ran-to", &StandInOptions::ranTextPath},
    {"--frame-times", &StandInOptions::frameTimesPath},
    {"--shrinking-view", &StandInOptions::shrinkingView},
};

struct NumberSwitch {
    const char* name;
    unsigned long StandInOptions::*field;
};
static const NumberSwitch NumberSwitches[] = {
    {"--exit-after-ms", &StandInOptions::exitAfterMs},
    {"--scrambled-entry", &StandInOptions::scrambledMs},
    {"--command-buffer", &StandInOptions::commandBufferBytes},
    {"--frame-ms", &StandInOptions::frameMs},
    {"--stall-ms", &StandInOptions::mapLoadMs},
    {"--restart-ms", &StandInOptions::restartMs},
    {"--helper-window-ends", &StandInOptions::helperWindowEndsMs},
};

struct FlagSwitch {
    const char* name;
    bool StandInOptions::*field;
};
static const FlagSwitch FlagSwitches[] = {
    {"--reserve-module-base", &StandInOptions::reserveModuleBase},
    {"--no-signature", &StandInOptions::noSignature},
    {"--no-fourdeltaone", &StandInOptions::noFourDeltaOne},
    {"--decoys", &StandInOptions::decoys},
    {"--free-after-load", &StandInOptions::freeAfterLoad},
    {"--churn", &StandInOptions::churn},
    {"--helper-window", &StandInOptions::helperWindow},
    {"--hidden-window", &StandInOptions::hiddenWindow},
    {"--own-console", &StandInOptions::ownConsole},
    {"--import-table-gone", &StandInOptions::importTableGone},
    {"--pump-page-executable", &StandInOptions::pumpPageExecutable},
};

// True when the switch at argv[*i] is one of the tables'; its value, if it takes one,
// is consumed.
static bool ReadSwitch(int argc, char** argv, int* i, StandInOptions* options)
{
    const char* a = argv[*i];
    const bool hasValue = *i + 1 < argc;
    for (const FlagSwitch& flag : FlagSwitches) {
        if (std::strcmp(a, flag.name) == 0)
            return options->*flag.field = true;
    }
    if (!hasValue)
        return false;
    if (std::strcmp(a, "--hand-map") == 0 || std::strcmp(a, "--hand-map-rwx") == 0) {
        options->handMapRwx = std::strcmp(a, "--hand-map-rwx") == 0;
        options->handMapPath = argv[++*i];
        return true;
    }
    for (const TextSwitch& text : TextSwitches) {
        if (std::strcmp(a, text.name) == 0) {
            options->*text.field = argv[++*i];
            return true;
        }
    }
    for (const NumberSwitch& number : NumberSwitches) {
        if (std::strcmp(a, number.name) == 0) {
            options->*number.field = std::strtoul(argv[++*i], nullptr, 10);
            return true;
        }
    }
    return false;
}

bool ParseStandInOptions(int argc, char** argv, StandInOptions* options)
{
    for (int i = 1; i < argc; ++i) {
        if (!ReadSwitch(argc, argv, &i, options)) {
            Usage();
            return false;
        }
    }
    return true;
}
