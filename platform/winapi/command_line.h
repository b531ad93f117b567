// Command lines under the Windows argument rules: composing one from arguments and splitting one
// back, the pair every program here relies on to hand paths across exactly.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One argument in double quotes. An argument holding a double quote or ending in a backslash is
// escaped so that it arrives exactly; every other argument stands between the quotes as it is.
std::string QuoteArgument(std::string_view argument);

// Splits a command line the way the Microsoft C runtime (2008 and later) builds argv, using the
// same rules for the program name as for the other arguments.
std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine);
