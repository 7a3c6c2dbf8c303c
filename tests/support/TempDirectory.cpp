// Temporary working directories for the list-file tests.
#include "support/TempDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {
std::filesystem::path original;
std::filesystem::path current;
}  // namespace

std::string EnterTempDirectory()
{
    original = std::filesystem::current_path();
    // A random name, made only if no other test's copy has it: what mkdtemp does, on
    // Windows too.
    static std::mt19937 names(std::random_device{}());
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        current = temporary / ("dvarconsole-" + std::to_string(names()));
        std::error_code error;
        if (std::filesystem::create_directory(current, error)) {
            std::filesystem::current_path(current);
            return current.string();
        }
    }
    std::abort();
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
