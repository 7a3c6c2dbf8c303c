// The Windows C run-time's shared open: _SH_DENYWR opens the file sharing reading only,
// which keeps out writers, and, since it shares no deletion either, a delete, a rename
// and an editor's save by replacing the file.
#include "lists/ListFileOpen.h"

#include <share.h>

std::FILE* OpenListFileForReplay(const char* path)
{
    return _fsopen(path, "rb", _SH_DENYWR);
}
