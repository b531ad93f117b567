// conrun's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace conrun {

struct Options {
    // Milliseconds; 0: no limit.
    std::int32_t maxTimeMs = 0;
    std::int32_t maxIdleMs = 0;
    // At a limit: the signal that asks the program to end (0: none is sent, its end is awaited),
    // and how long after it the program is ended at once (0: never). No signal: the program is
    // ended at once, as by SIGKILL.
    std::optional<int> endSignal;
    std::int32_t killAfterMs = 0;
    std::vector<std::string> inputs;
    bool echo = false;
    bool trace = false;
    bool help = false;
    bool version = false;
    // The child's command line: PROGRAM and ARGs joined, quoted where they need it, or -c's text as
    // it stands.
    std::string commandLine;
};

// The options, or nothing with error set to what is wrong.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);

extern const char* const kUsage;

} // namespace conrun
