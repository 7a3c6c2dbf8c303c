// For the MSVC check only: the x86 run-time's _setjmp as Visual Studio's headers and
// clang's <intrin.h> declare it, with one argument. Newer mingw-w64 headers rename it
// to __intrinsic_setjmp, declared with two, for the Universal CRT.
#include_next <setjmp.h>
#if defined(_setjmp)
#undef _setjmp
#endif
