// When the player is told that the Four Delta One entry is not mapped as code.
#pragma once

// Prints the notice unless it was already given since the mode was last chosen.
void TellFourDeltaOneEntryNotCode();
