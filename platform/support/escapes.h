// Backslash escapes in texts given on a command line: \n \r \t \0 and \\ stand for the byte they
// name; a backslash before anything else, or at the end, stands for itself.
#pragma once

#include <string>
#include <string_view>

inline std::string DecodeEscapes(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const bool escape = text[i] == '\\' && i + 1 < text.size();
        if (escape && (next == 'n' || next == 'r' || next == 't' || next == '0' || next == '\\')) {
            out += next == 'n'   ? '\n'
                   : next == 'r' ? '\r'
                   : next == 't' ? '\t'
                   : next == '0' ? '\0'
                                 : '\\';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
