#include "platform/toolkit/widgets/file_filter.h"

namespace {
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

std::vector<TFileFilter> ParseFileFilter(std::string_view filter) {
    const std::vector<std::string_view> parts = Split(filter, '|');
    std::vector<TFileFilter> filters;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        TFileFilter entry{std::string(parts[i]), {}};
        for (std::string_view pattern : Split(parts[i + 1], ';'))
            if (!Trimmed(pattern).empty()) entry.Patterns.emplace_back(Trimmed(pattern));
        filters.push_back(std::move(entry));
    }
    return filters;
}
