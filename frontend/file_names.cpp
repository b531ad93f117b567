/*
 * Splits names purely as text at the last delimiter of the given rules; the file system is not
 * consulted.
 */
#include "frontend/file_names.h"

namespace {
std::size_t LastDelimiter(std::string_view name, std::string_view delimiters) {
    return name.find_last_of(delimiters);
}
} // namespace

std::string ExtensionOf(std::string_view name, const TPathRules& rules) {
    auto at = LastDelimiter(name, rules.ExtensionDelimiters);
    // Whichever delimiter comes last decides: "a.b/c" stops at the slash and has no extension,
    // while "a/b.rm" gives ".rm".
    if (at == std::string_view::npos || name[at] != '.') return {};
    return std::string(name.substr(at));
}

std::string ReplaceExtension(std::string_view name, std::string_view ending,
                             const TPathRules& rules) {
    auto at = LastDelimiter(name, rules.ExtensionDelimiters);
    auto stem = (at != std::string_view::npos && name[at] == '.') ? name.substr(0, at) : name;
    std::string result(stem);
    result += ending;
    return result;
}

std::string FolderOf(std::string_view name, const TPathRules& rules) {
    auto at = LastDelimiter(name, rules.FolderDelimiters);
    if (at == std::string_view::npos) return {};
    // The delimiter stays, so "a/b" gives "a/" and a file name can be appended directly.
    return std::string(name.substr(0, at + 1));
}
