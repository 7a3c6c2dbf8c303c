// The memory-region query for the native build: reads /proc/self/maps with a fixed
// buffer on the stack, so a scan allocates nothing here either.
#include "host/MemoryRegions.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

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

MemoryRegion QueryMemoryRegion(std::uintptr_t address)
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
