// conrun's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TConrunOptions {
    std::int32_t MaxTime = 0;
    std::int32_t MaxIdle = 0;
    std::vector<std::string> Inputs;
    bool Echo = false;
    bool Trace = false;
    bool Help = false;
    // The child's command line: PROGRAM and ARGs quoted and joined, or -c's text as it stands.
    std::string CommandLine;
};

// The options, or nothing with error set to what is wrong.
std::optional<TConrunOptions> ParseConrunOptions(const std::vector<std::string>& args,
                                                 std::string& error);

extern const char* const ConrunUsage;
