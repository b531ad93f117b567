#include "tools/conrun/exit_status.h"

#include <csignal>

namespace conrun {

int ExitStatusOfRun(TRunState state, DWORD resultCode) {
    switch (state) {
    case rsFinished:
        return static_cast<int>(resultCode & 0xFF);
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

int ExitStatusOfSignal(int signal) {
    switch (signal) {
    case SIGHUP:
        return kExitHangUp;
    case SIGQUIT:
        return kExitQuit;
    default:
        return kExitInterrupted;
    }
}

} // namespace conrun
