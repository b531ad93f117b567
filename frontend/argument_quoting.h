// One argument of a command line, in double quotes, for a program that splits its command line by
// the Windows argument rules.
#pragma once

#include <string>
#include <string_view>

// An argument holding a double quote or ending in a backslash is escaped so that it arrives
// exactly; every other argument stands between the quotes as it is.
std::string QuoteArgument(std::string_view argument);
