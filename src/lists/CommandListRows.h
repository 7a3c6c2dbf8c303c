// The name the console binding's Windows files include; new code includes lists/CommandLists.h.
#pragma once

#include "lists/CommandLists.h"
