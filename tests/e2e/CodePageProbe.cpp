// Prints the ANSI code page and whether it is a double-byte one, as a program of the
// prefix sees them under the environment it was started with, so a test knows which
// code page its game ran in.
#include <windows.h>

#include <cstdio>

int main()
{
    CPINFO info = {};
    GetCPInfo(CP_ACP, &info);
    std::printf("acp=%u max_char_size=%u\n", GetACP(), info.MaxCharSize);
    return 0;
}
