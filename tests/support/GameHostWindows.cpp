// The Windows program of the core's tests: a stand-in for the game's image, which holds
// the addresses where the fake entries go, and the tests themselves in a DLL beside it.
//
// A game image is based at 0x00400000 and is the first thing mapped in its process.
// The fake entries' addresses (0x004C1030, and those of the scan's entries around
// 0x00600000) must be free of anything else, but a process whose own image sits
// elsewhere gets its first stacks and heaps there before any of its code runs, and
// the tests cannot be this image either: the scan leaves out the image of its own
// code. So this image keeps the addresses in its own zero pages, out of reach until
// the fake game takes them (ProtectedPagesWindows.cpp), and the scan lives in the DLL.
#include <windows.h>

// The fake game's address range, page-aligned, in this image's zero-filled data.
alignas(4096) static unsigned char gameArea[0x00400000];

extern "C" __declspec(dllimport) int RunCoreTests(int argc, char** argv);

int main(int argc, char** argv)
{
    DWORD previous;
    if (VirtualProtect(gameArea, sizeof gameArea, PAGE_NOACCESS, &previous) == 0)
        return 2;
    return RunCoreTests(argc, argv);
}
