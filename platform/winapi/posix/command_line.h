#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits a command line the way the Microsoft C runtime (2008 and later) builds argv, using the
// same rules for the program name as for the other arguments.
std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine);
