/*
 * Splits a command line into arguments in one pass. Spaces and tabs separate arguments only
 * outside quotes, and the run of backslashes before a double quote decides whether that quote is
 * text or switches quoting.
 */
#include "posix/command_line.h"

std::vector<std::string> SplitWindowsCommandLine(std::string_view commandLine) {
    std::vector<std::string> args;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    std::size_t i = 0;
    while (i < commandLine.size()) {
        const char c = commandLine[i];
        if (!quoted && (c == ' ' || c == '\t')) {
            if (inArgument) args.push_back(std::move(current));
            // A moved-from string has unspecified contents, so it must be cleared before the next
            // argument.
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        inArgument = true;
        if (c == '\\') {
            const std::size_t end = commandLine.find_first_not_of('\\', i);
            const std::size_t run = (end == std::string_view::npos ? commandLine.size() : end) - i;
            if (end != std::string_view::npos && commandLine[end] == '"') {
                current.append(run / 2, '\\');
                if (run % 2 == 1) current += '"';
                // After an odd run the quote is already consumed; after an even run, i stays on it
                // so that the next pass handles it as a quote.
                i = run % 2 == 1 ? end + 1 : end;
            } else {
                current.append(run, '\\');
                i += run;
            }
        } else if (c == '"') {
            if (quoted && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
                current += '"';
                i += 2;
            } else {
                quoted = !quoted;
                ++i;
            }
        } else {
            current += c;
            ++i;
        }
    }
    // Text after an unclosed quote runs to the end of the line and is kept as the last argument.
    if (inArgument) args.push_back(std::move(current));
    return args;
}
