// conrun's exit statuses, and the one a run gives.
#pragma once

#include "runner/runner_types.h"

namespace conrun {

enum ExitCode {
    kExitOk = 0,
    kExitTimedOut = 124,
    // conrun itself failed: a wrong command line, an output it could not write, no thread or no
    // memory to be had.
    kExitUsage = 125,
    kExitWriteError = 125,
    kExitOwnFailure = 125,
    kExitCannotRun = 126,
    kExitNotFound = 127,
    // 128 + the signal of a request to end on POSIX (129 SIGHUP, 130 SIGINT, 131 SIGQUIT, 143
    // SIGTERM); kExitInterrupted for every request on Windows.
    kExitSignalled = 128,
    kExitInterrupted = 130,
    // A limit that had to kill: -s KILL, or -k's end after the signal.
    kExitKilledAtLimit = 137,
    kExitBrokenPipe = 141,
};

// For a run that ended by itself or by a limit: the child's whole exit code (as the system's
// exit status holds it: all 32 bits on Windows; on POSIX the child's code is 0 to 255 already),
// kExitTimedOut, kExitNotFound, kExitCannotRun; a stop that conrun did not ask for reads as
// kExitInterrupted.
int ExitStatusOfRun(TRunState state, DWORD resultCode);

} // namespace conrun
