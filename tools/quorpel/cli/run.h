#pragma once

#include "tools/quorpel/cli/arguments.h"
#include "tools/quorpel/cli/console.h"

#include <exception>

namespace quorpel {

enum ExitCode {
    kExitOk = 0,
    kExitInput = 1, // the input cannot be used
    kExitUsage = 2,
    kExitOutput = 3,  // the output cannot be written
    kExitFailure = 4, // the tool itself failed: out of memory, or a fault of its own
    kExitDamaged = 5  // --check: a file is damaged, and a repair can use it
};

// Carries out a conversion command, reporting on `console`; returns the exit code.
int Run(const Command& command, Console& console);

// Reports a failure that escaped Run, which maps every failure of the input or the output itself:
// what is left is the tool's own (out of memory, a fault); returns the exit code.
int ReportFailure(const std::exception_ptr& failure, Console& console);

} // namespace quorpel
