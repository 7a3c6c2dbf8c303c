// The name the console binding's Windows files include; new code includes lists/ListReplay.h.
#pragma once

#include "lists/ListReplay.h"
