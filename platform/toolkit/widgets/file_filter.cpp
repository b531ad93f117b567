/*
 * Turns a filter text into entries of patterns and tests file names against them. ParseFileFilter
 * cuts at '|' into pairs and then at ';' into trimmed patterns. MatchesFileFilter parses the
 * filter anew on every call, strips the folder from the name and stops at the first pattern that
 * fits.
 */
#include "platform/toolkit/widgets/file_filter.h"

namespace {
// The parts are views into text, and empty ones are kept: n separators give n + 1 parts.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (std::size_t end; (end = text.find(separator)) != std::string_view::npos;
         text.remove_prefix(end + 1))
        parts.push_back(text.substr(0, end));
    parts.push_back(text);
    return parts;
}

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}
} // namespace

namespace {
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Matches(std::string_view pattern, std::string_view name) {
    if (pattern.empty()) return name.empty();
    if (pattern.front() == '*') {
        // The star may cover anything from nothing to the whole name: for "*.avi" and "A.AVI" skip
        // 0 fails on 'A', and skip 1 leaves ".AVI", which fits.
        for (std::size_t skip = 0; skip <= name.size(); ++skip)
            if (Matches(pattern.substr(1), name.substr(skip))) return true;
        return false;
    }
    if (name.empty()) return false;
    if (pattern.front() != '?' && Lower(pattern.front()) != Lower(name.front())) return false;
    return Matches(pattern.substr(1), name.substr(1));
}
} // namespace

bool MatchesFileFilter(std::string_view filter, std::string_view fileName) {
    const std::vector<TFileFilter> entries = ParseFileFilter(filter);
    // No complete pair, as with an empty filter, sets no limit.
    if (entries.empty()) return true;
    const std::size_t folderEnd = fileName.find_last_of("/\\");
    const std::string_view name =
        folderEnd == std::string_view::npos ? fileName : fileName.substr(folderEnd + 1);
    for (const TFileFilter& entry : entries)
        for (const std::string& pattern : entry.Patterns)
            if (Matches(pattern, name)) return true;
    return false;
}

std::vector<TFileFilter> ParseFileFilter(std::string_view filter) {
    const std::vector<std::string_view> parts = Split(filter, '|');
    std::vector<TFileFilter> filters;
    // An unpaired last part is dropped: "a|*.x|b" gives three parts and one entry.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        TFileFilter entry{std::string(parts[i]), {}};
        for (std::string_view pattern : Split(parts[i + 1], ';'))
            if (!Trimmed(pattern).empty()) entry.Patterns.emplace_back(Trimmed(pattern));
        filters.push_back(std::move(entry));
    }
    return filters;
}
