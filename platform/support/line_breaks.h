// Line breaks of the console texts the programs exchange: CR, LF, or CR LF taken as one break.
#pragma once

#include <cstddef>
#include <string_view>

// Length of the line break that starts at text[i]: 2 for CR LF, 1 for a lone CR or LF, 0 when
// text[i] starts none (or i is past the end).
inline std::size_t LineBreakLength(std::string_view text, std::size_t i) {
    if (i >= text.size()) return 0;
    if (text[i] == '\n') return 1;
    if (text[i] != '\r') return 0;
    return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
}

// Length of the line break that ends text: 2 for CR LF, 1 for a lone CR or LF, 0 for none.
inline std::size_t TrailingLineBreakLength(std::string_view text) {
    if (text.ends_with("\r\n")) return 2;
    return text.empty() ? 0 : LineBreakLength(text, text.size() - 1);
}
