/*
 * Splits a command line into arguments and quotes single arguments so that splitting restores
 * them. The splitter scans once, carrying the current argument and the quoting state; backslashes
 * are special only in a run that ends at a double quote.
 */
#include "platform/winapi/command_line.h"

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
            current.clear();
            inArgument = false;
            ++i;
            continue;
        }
        // Kept apart from the text itself, so that a bare pair of quotes still yields an empty
        // argument.
        inArgument = true;
        if (c == '\\') {
            const std::size_t end = commandLine.find_first_not_of('\\', i);
            const std::size_t run = (end == std::string_view::npos ? commandLine.size() : end) - i;
            if (end != std::string_view::npos && commandLine[end] == '"') {
                current.append(run / 2, '\\');
                // Each pair before a quote gives one backslash, and an odd one left over makes the
                // quote literal: three backslashes and a quote give one backslash and a quote.
                if (run % 2 == 1) current += '"';
                i = run % 2 == 1 ? end + 1 : end;
            } else {
                current.append(run, '\\');
                i += run;
            }
        } else if (c == '"') {
            // Inside quotes, a doubled quote stands for one literal quote and quoting goes on.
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
    if (inArgument) args.push_back(std::move(current));
    return args;
}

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
