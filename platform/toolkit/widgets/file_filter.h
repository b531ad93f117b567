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

// True when the file's name (its last path part) matches a pattern of the filter, as the file
// dialog would list it: '*' and '?' wildcards, letter case ignored; an empty filter takes all.
bool MatchesFileFilter(std::string_view filter, std::string_view fileName);
