// For the MSVC check only: the mingw-w64 headers as Visual Studio's would be. They
// define _DLL for any GCC, which the check says it is; the DLL run-time is what the
// compiler's /MD says, and nothing else.
#if !defined(_DLL)
#define MSVC_CHECK_STATIC_RUNTIME
#endif
#include_next <_mingw.h>
#if defined(MSVC_CHECK_STATIC_RUNTIME)
#undef _DLL
#endif
