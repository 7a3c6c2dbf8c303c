// The Windows C run-time's shared open: _SH_DENYWR opens the file sharing reading only,
// which keeps out writers, and, since it shares no deletion either, a delete, a rename
// and an editor's save by replacing the file. It fails when another program already
// has the file open for writing (a log a tool keeps open, an editor that holds its
// file): then _SH_DENYNO, which shares writing, still reads it.
#include "lists/ListFileBytes.h"

#include <io.h>
#include <share.h>
#include <windows.h>

std::FILE* OpenListFileForReplay(const char* path)
{
    std::FILE* file = _fsopen(path, "rb", _SH_DENYWR);
    return file != nullptr ? file : _fsopen(path, "rb", _SH_DENYNO);
}

// GetFileSizeEx and the basic information's times (of which GetFileTime gives all but
// the change time), not _fstat: the C run-time's times are whole seconds, in which a
// program may save a file twice. Nor GetFileInformationByHandle, which Wine answers by
// asking its server for the file's name too, at each block. Wine takes the change time
// from the Linux file's (st_ctime), NTFS keeps its own.
bool ReadListFileStamp(std::FILE* file, ListFileStamp* stamp)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    LARGE_INTEGER size;
    FILE_BASIC_INFO times;
    if (handle == INVALID_HANDLE_VALUE || !GetFileSizeEx(handle, &size) ||
        !GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times))
        return false;
    stamp->size = static_cast<unsigned long long>(size.QuadPart);
    stamp->writeTime = static_cast<unsigned long long>(times.LastWriteTime.QuadPart);
    stamp->changeTime = static_cast<unsigned long long>(times.ChangeTime.QuadPart);
    return true;
}
