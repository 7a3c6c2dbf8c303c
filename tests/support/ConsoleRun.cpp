// Feeds the loop from a temporary file, which ends like a closed pipe does.
#include "support/ConsoleRun.h"

#include "console/CommandConsole.h"

#include <cstdio>

std::string RunConsole(const std::string& input)
{
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    if (in == nullptr || out == nullptr)
        return "<no temporary file>";
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);

    RunCommandConsole(in, out);

    std::string printed;
    std::rewind(out);
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, out)) > 0)
        printed.append(chunk, got);
    std::fclose(in);
    std::fclose(out);
    return printed;
}
