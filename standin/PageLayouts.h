// Memory the stand-in game lays out for the module's scan to cross: decoy copies of
// the entry's signature, a Four Delta One entry taken away, the module's base taken.
#pragma once

// Copies of the entry's signature where the module must not find, or even touch, them.
void PlantDecoys();

// Makes the Four Delta One entry's page inaccessible, as in a game that has none there.
void HideFourDeltaOneEntry();

// Takes the module's preferred base, so that a hand-mapped module must be relocated.
void ReserveModuleBase();
