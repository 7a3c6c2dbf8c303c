// The scan paths the page tests run on; the pages themselves are the platform twins'.
#include "support/ProtectedPages.h"

std::vector<ScanPath> RunnableScanPaths()
{
    std::vector<ScanPath> paths;
    for (ScanPath path : {ScanPath::OneByOne, ScanPath::Sse2, ScanPath::Avx2}) {
        if (ScanPathRuns(path))
            paths.push_back(path);
    }
    return paths;
}

const char* ScanPathName(ScanPath path)
{
    return path == ScanPath::Avx2 ? "AVX2" : path == ScanPath::Sse2 ? "SSE2" : "one by one";
}
