// Runs the command loop on a given input and hands back everything it printed.
#pragma once

#include <string>

std::string RunConsole(const std::string& input);
