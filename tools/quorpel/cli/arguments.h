#pragma once

#include "tools/quorpel/modes/mode.h"

#include <span>
#include <string>
#include <vector>

namespace quorpel {

struct Command {
    enum class Action { Convert, Check, Help, Version, Usage };
    Action action = Action::Usage;
    Mode mode = Mode::Repair;
    std::string input;
    std::string output;
    std::vector<std::string> files; // for Action::Check
    std::string problem;            // for Action::Usage: what is wrong, one line without its end
};

// Accepts exactly: MODE INPUT -W OUTPUT (MODE one of +u=y, +u=q, +u= or its long synonym
// --audio, --video, --repair), --check FILE..., -h or --help, --version.
Command ParseArguments(std::span<const char* const> args);

// The forms above, one per line, each with what it does.
std::string Usage();

} // namespace quorpel
