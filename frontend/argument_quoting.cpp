#include "argument_quoting.h"

std::string QuoteArgument(std::string_view argument) {
    bool needsEscape = argument.find('"') != std::string_view::npos ||
                       (!argument.empty() && argument.back() == '\\');
    if (!needsEscape) return "\"" + std::string(argument) + "\"";

    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes before a quote escape it, so they are doubled and the quote escaped too.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    // Backslashes before the closing quote must be doubled or they would escape it.
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}
