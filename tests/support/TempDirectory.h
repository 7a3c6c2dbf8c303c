// Runs a test inside a fresh temporary working directory, never in the repository.
#pragma once

#include <string>

// Makes a new directory and changes into it; returns its path.
std::string EnterTempDirectory();

// Goes back to where the test started and removes the directory with its files.
void LeaveTempDirectory();

void WriteFile(const std::string& name, const std::string& content);
std::string ReadFile(const std::string& name);
bool FileExists(const std::string& name);
