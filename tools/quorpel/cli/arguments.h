#pragma once

#include "tools/quorpel/modes/mode.h"

#include <span>
#include <string>

namespace quorpel {

struct Command {
    enum class Action { Convert, Help, Version, Usage };
    Action action = Action::Usage;
    Mode mode = Mode::Repair;
    std::string input;
    std::string output;
};

// Accepts exactly: +u=y|+u=q|+u= INPUT -W OUTPUT, --help, --version.
Command ParseArguments(std::span<const char* const> args);

// The forms above, one per line, each with what it does.
std::string Usage();

} // namespace quorpel
