// File-dialog filters written the VCL way: "description|patterns" pairs joined by '|', with
// patterns separated by ';'.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct TFileFilter {
    std::string Description;
    std::vector<std::string> Patterns;
    bool operator==(const TFileFilter&) const = default;
};

// A description without patterns is left out; patterns lose surrounding blanks.
std::vector<TFileFilter> ParseFileFilter(std::string_view filter);
