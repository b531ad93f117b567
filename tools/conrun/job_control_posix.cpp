#include "tools/conrun/job_control.h"

#include <csignal>
#include <ctime>
#include <pthread.h>

namespace conrun {
namespace {

constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

sigset_t watched;

bool Ignored(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void SendToChild(DWORD childProcessId, int signal) {
    if (childProcessId == 0) return;
    const auto pid = static_cast<pid_t>(childProcessId);
    kill(-pid, signal);
    // It may have left its group.
    kill(pid, signal);
}

// Stops conrun by the signal that asked for it, so that its shell sees why; a process group
// with no shell to continue it is not stopped, by the system's rule.
void StopSelf(int signal) {
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
    pthread_sigmask(SIG_BLOCK, &one, nullptr);
}

} // namespace

void WatchJobControl() {
    sigemptyset(&watched);
    // An ignored stop signal stays ignored, for conrun and the child alike.
    for (int signal : kStopSignals)
        if (!Ignored(signal)) sigaddset(&watched, signal);
    sigaddset(&watched, SIGCONT);
    sigprocmask(SIG_BLOCK, &watched, nullptr);
}

void PassJobControl(DWORD childProcessId) {
    const timespec now{};
    for (int signal; (signal = sigtimedwait(&watched, nullptr, &now)) > 0;) {
        SendToChild(childProcessId, signal);
        if (signal != SIGCONT) StopSelf(signal);
    }
}

} // namespace conrun
