// The name the console binding's Windows files include; new code includes lists/ListFileText.h.
#pragma once

#include "lists/ListFileText.h"
