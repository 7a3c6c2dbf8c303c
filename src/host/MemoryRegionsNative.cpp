// The memory-region query for the native build: the kernel's query of one region
// (the PROCMAP_QUERY ioctl on /proc/self/maps, Linux 6.11 on) where it has one, which
// costs one system call on the file held open, and otherwise the maps file, read with a
// fixed buffer on the stack up to the address's line, which costs a read of every line
// below it. Either way a scan allocates nothing here.
#include "host/MemoryRegions.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The kernel's query of one region, as <linux/fs.h> of Linux 6.11 gives it; written out
// here, as the headers of older systems lack it and the build runs there too.
struct ProcmapQuery {
    std::uint64_t size;         // of this struct, so the kernel knows what it is given
    std::uint64_t queryFlags;
    std::uint64_t queryAddress;
    std::uint64_t regionStart;  // out
    std::uint64_t regionEnd;    // out
    std::uint64_t regionFlags;  // out
    std::uint64_t pageSize;     // out
    std::uint64_t offset;       // out
    std::uint64_t inode;        // out
    std::uint32_t deviceMajor;  // out
    std::uint32_t deviceMinor;  // out
    std::uint32_t nameSize;     // in: 0, no name asked for
    std::uint32_t buildIdSize;  // in: 0, no build id asked for
    std::uint64_t nameAddress;
    std::uint64_t buildIdAddress;
};
const unsigned long ProcmapQueryRequest = _IOWR('f', 17, ProcmapQuery);
const std::uint64_t RegionReadable = 0x01, RegionExecutable = 0x04;
const std::uint64_t CoveringOrNextRegion = 0x10;

// Set once the kernel has said it has no such query, so later scans go straight to the
// maps file.
std::atomic<bool> kernelLacksQuery(false);

// /proc/self/maps held open for the kernel's query once asked: its open and close cost
// five times the query itself (5 µs and 1 µs here). It answers for the process that
// opened it, so a forked child lets go of its parent's and opens its own.
std::atomic<int> heldMapsFile(-1);

// Lets go of the held file: in a forked child, or where the kernel has no query.
void ForgetParentsMapsFile()
{
    const int parents = heldMapsFile.exchange(-1);
    if (parents >= 0)
        close(parents);
}

int HeldMapsFile()
{
    const int held = heldMapsFile.load(std::memory_order_acquire);
    if (held >= 0)
        return held;
    const int opened = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (opened < 0)
        return -1;
    int none = -1;
    if (!heldMapsFile.compare_exchange_strong(none, opened)) {
        close(opened);  // another thread's is held already
        return none;
    }
    pthread_atfork(nullptr, nullptr, ForgetParentsMapsFile);
    return opened;
}

std::uintptr_t ParseHex(const char*& cursor, const char* end)
{
    std::uintptr_t value = 0;
    for (; cursor < end; ++cursor) {
        const char c = *cursor;
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else
            break;
        value = value * 16 + digit;
    }
    return value;
}

// One maps line: "start-end perms offset dev inode path". False if it is not one.
bool ParseMapsLine(const char* line, const char* end, std::uintptr_t* low,
                   std::uintptr_t* high, bool* readableExecutable)
{
    const char* cursor = line;
    *low = ParseHex(cursor, end);
    if (cursor >= end || *cursor != '-')
        return false;
    ++cursor;
    *high = ParseHex(cursor, end);
    if (end - cursor < 4 || *cursor != ' ')
        return false;
    *readableExecutable = cursor[1] == 'r' && cursor[3] == 'x';
    return true;
}

// True once the line settles the answer for the address. The lines are sorted, so the
// first mapping that ends above the address either holds it or starts the gap's end.
bool ConsiderLine(const char* line, const char* end, std::uintptr_t address,
                  MemoryRegion* answer)
{
    std::uintptr_t low, high;
    bool usable;
    if (!ParseMapsLine(line, end, &low, &high, &usable) || high <= address)
        return false;
    if (low <= address)
        *answer = {low, high, usable};
    else
        *answer = {address, low, false};
    return true;
}

}  // namespace

bool QueryMemoryRegionOfKernel(std::uintptr_t address, MemoryRegion* answer)
{
    if (kernelLacksQuery.load(std::memory_order_relaxed))
        return false;
    const int fd = HeldMapsFile();
    if (fd < 0)
        return false;
    ProcmapQuery query = {};
    query.size = sizeof query;
    query.queryFlags = CoveringOrNextRegion;
    query.queryAddress = address;
    const int got = ioctl(fd, ProcmapQueryRequest, &query);
    const int error = got == 0 ? 0 : errno;
    if (got != 0 && error == ENOENT) {
        *answer = {address, 0, false};  // nothing mapped at or above the address
        return true;
    }
    if (got != 0) {
        // ENOTTY: a kernel before the query; anything else also leaves it to the file.
        if (error == ENOTTY || error == EINVAL) {
            kernelLacksQuery.store(true, std::memory_order_relaxed);
            ForgetParentsMapsFile();  // not needed again
        }
        return false;
    }
    const std::uintptr_t start = static_cast<std::uintptr_t>(query.regionStart);
    const std::uintptr_t end = static_cast<std::uintptr_t>(query.regionEnd);
    if (start > address)
        *answer = {address, start, false};
    else
        *answer = {start, end, (query.regionFlags & (RegionReadable | RegionExecutable)) ==
                                   (RegionReadable | RegionExecutable)};
    return true;
}

MemoryRegion QueryMemoryRegion(std::uintptr_t address)
{
    MemoryRegion answer;
    if (QueryMemoryRegionOfKernel(address, &answer))
        return answer;
    return QueryMemoryRegionFromMapsFile(address);
}

MemoryRegion QueryMemoryRegionFromMapsFile(std::uintptr_t address)
{
    // Nothing mapped at or above the address until proven otherwise.
    MemoryRegion answer = {address, 0, false};

    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return answer;

    char buffer[4096];
    std::size_t held = 0;
    bool skipping = false;  // inside the tail of a line longer than the buffer
    bool done = false;
    while (!done) {
        const ssize_t got = read(fd, buffer + held, sizeof buffer - held);
        if (got <= 0)
            break;
        held += static_cast<std::size_t>(got);

        std::size_t consumed = 0;
        while (!done) {
            const char* line = buffer + consumed;
            const char* limit = buffer + held;
            const char* newline = line;
            while (newline < limit && *newline != '\n')
                ++newline;
            if (newline == limit) {
                if (consumed != 0 || held < sizeof buffer)
                    break;  // partial line: keep it for the next read
                // A line that fills the buffer (a very long path): its fields are at
                // the front, so judge it now and drop the rest of it as it comes.
                if (!skipping && ConsiderLine(line, newline, address, &answer))
                    done = true;
                skipping = true;
                consumed = held;
                break;
            }
            consumed = static_cast<std::size_t>(newline - buffer) + 1;
            if (skipping) {
                skipping = false;
                continue;
            }
            if (ConsiderLine(line, newline, address, &answer))
                done = true;
        }
        for (std::size_t i = consumed; i < held; ++i)
            buffer[i - consumed] = buffer[i];
        held -= consumed;
    }
    close(fd);
    return answer;
}
