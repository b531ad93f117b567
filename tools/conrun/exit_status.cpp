#include "tools/conrun/exit_status.h"

namespace conrun {

int ExitStatusOfRun(TRunState state, DWORD resultCode) {
    switch (state) {
    case rsFinished:
        // A negative int returned from main is the same 32 bits to ExitProcess.
        return static_cast<int>(resultCode);
    case rsTimedOut:
        return kExitTimedOut;
    case rsStopped:
        return kExitInterrupted;
    case rsProcessFailed:
        return resultCode == ERROR_FILE_NOT_FOUND || resultCode == ERROR_PATH_NOT_FOUND
                   ? kExitNotFound
                   : kExitCannotRun;
    default:
        return kExitCannotRun;
    }
}

} // namespace conrun
