// Temporary working directories for the list-file tests.
#include "support/TempDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {
std::filesystem::path original;
std::filesystem::path current;
}  // namespace

std::string EnterTempDirectory()
{
    original = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "dvarconsole-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        std::abort();
    current = pattern;
    std::filesystem::current_path(current);
    return pattern;
}

void LeaveTempDirectory()
{
    std::filesystem::current_path(original);
    std::error_code ignored;
    std::filesystem::permissions(current, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(current, ignored);
}

void WriteFile(const std::string& name, const std::string& content)
{
    std::ofstream(name, std::ios::binary) << content;
}

std::string ReadFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

bool FileExists(const std::string& name)
{
    return std::filesystem::exists(name);
}
