// The file-name rules the front end relies on: extension, replacing an extension, folder part.
// They take a set of delimiters so that the same rules serve host paths and Windows paths.
#pragma once

#include <string>
#include <string_view>

struct TPathRules {
    std::string_view ExtensionDelimiters; // the dot plus the folder delimiters
    std::string_view FolderDelimiters;
    std::string_view ExecutableSuffix;
};

inline constexpr TPathRules WindowsPathRules{".\\:", "\\:", ".exe"};
inline constexpr TPathRules PosixPathRules{"./", "/", ""};
#if defined(_WIN32)
inline constexpr TPathRules HostPathRules = WindowsPathRules;
#else
inline constexpr TPathRules HostPathRules = PosixPathRules;
#endif

// The extension from its dot to the end, or empty; a dot inside a folder name does not count.
std::string ExtensionOf(std::string_view name, const TPathRules& rules = HostPathRules);
// The name with its extension (dot included) replaced by ending, or with ending appended.
std::string ReplaceExtension(std::string_view name, std::string_view ending,
                             const TPathRules& rules = HostPathRules);
// The folder part up to and including its last delimiter, or empty.
std::string FolderOf(std::string_view name, const TPathRules& rules = HostPathRules);
