// Which game the module believes it is in; chosen by the console's mode commands.
#pragma once

enum HostMode {
    SinglePlayer = 0,
    Multiplayer = 1,
    FourDeltaOne = 2
};

void SetHostMode(HostMode mode);
HostMode CurrentHostMode();

// How many times the mode has been set, so a notice can be given once per choice of mode.
unsigned HostModeChangeCount();
