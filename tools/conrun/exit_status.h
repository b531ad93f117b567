// conrun's exit statuses, and the one a run gives.
#pragma once

#include "runner/runner_types.h"

namespace conrun {

enum ExitCode {
    kExitOk = 0,
    kExitUsage = 2,
    kExitTimedOut = 124,
    kExitWriteError = 125,
    kExitCannotRun = 126,
    kExitNotFound = 127,
    kExitHangUp = 129,
    kExitInterrupted = 130,
    kExitQuit = 131,
    kExitBrokenPipe = 141,
};

// For a run that ended by itself or by a limit: the child's whole exit code (as the system's
// exit status holds it: all 32 bits on Windows; on POSIX the child's code is 0 to 255 already),
// kExitTimedOut, kExitNotFound, kExitCannotRun; a stop that conrun did not ask for reads as
// kExitInterrupted.
int ExitStatusOfRun(TRunState state, DWORD resultCode);

} // namespace conrun
