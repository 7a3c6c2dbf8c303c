// The list replay's frame wait on the native build, where the entries are the tests'
// own and record every call at once: there is no frame to wait for.
#include "lists/GameFramePace.h"

void WaitForGameFrame()
{
}
