#pragma once

#include "tools/quorpel/cli/arguments.h"
#include "tools/quorpel/cli/console.h"

namespace quorpel {

enum ExitCode { kExitOk = 0, kExitInput = 1, kExitUsage = 2, kExitOutput = 3 };

// Carries out a conversion command, reporting on `console`; returns the exit code.
int Run(const Command& command, Console& console);

} // namespace quorpel
