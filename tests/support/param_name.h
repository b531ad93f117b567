// Names for the rows of a parameterised test: GoogleTest takes letters, digits and underscores
// only, so a row named "two empty lines" runs as TwoEmptyLines and can be picked with a filter.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace testsupport {

inline std::string ParamName(std::string_view text) {
    std::string name;
    bool upper = true;
    for (unsigned char c : text) {
        if (std::isalnum(c)) {
            name += static_cast<char>(upper ? std::toupper(c) : c);
            upper = false;
        } else {
            upper = true;
        }
    }
    return name.empty() ? "Empty" : name;
}

// The name function for INSTANTIATE_TEST_SUITE_P over rows that have a Name (the window stack's
// tests) or a name (the others).
struct RowName {
    template <typename Info> std::string operator()(const Info& info) const {
        if constexpr (requires { info.param.Name; })
            return ParamName(info.param.Name);
        else
            return ParamName(info.param.name);
    }
};

} // namespace testsupport
