#include "tools/conrun/job_control.h"

#include "tools/conrun/end_signal.h"

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

namespace conrun {
namespace {

constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

sigset_t watched;
// conrun's controlling terminal, -1 when it has none.
int terminal = -1;
// The child's group while conrun has lent it the terminal's foreground, else 0.
pid_t lentTo = 0;

bool Ignored(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

void SendToChild(pid_t child, int signal) {
    if (child != 0) SendToProgram(static_cast<DWORD>(child), signal);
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

// The signal that keeps the child stopped, 0 while it runs. Its stop is looked at, not taken:
// the child's end stays for the run to see.
int ChildStoppedBy(pid_t child) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(child), &info, WSTOPPED | WNOHANG | WNOWAIT) != 0) return 0;
    return info.si_pid == child && info.si_code == CLD_STOPPED ? info.si_status : 0;
}

// SIGTTOU is blocked, so conrun may set the foreground from the background.
void TakeTerminalBack() {
    if (lentTo != 0 && tcgetpgrp(terminal) == lentTo) tcsetpgrp(terminal, getpgrp());
    lentTo = 0;
}

// The child in its own group is a background job of the terminal: reading it, or changing its
// modes (a password prompt), stops the child. While conrun is in the foreground, the child gets
// the foreground instead, as it would without conrun between; it keeps it, so its own terminal
// signals (Ctrl-C, Ctrl-Z) reach it.
void LendTerminalIfAsked(pid_t child) {
    if (terminal < 0 || child == 0) return;
    const int stoppedBy = ChildStoppedBy(child);
    if (lentTo == child) {
        // Ctrl-Z while the child has the terminal: conrun stops with it and gives its shell the
        // terminal back.
        if (stoppedBy != SIGTSTP) return;
        TakeTerminalBack();
        StopSelf(SIGTSTP);
        SendToChild(child, SIGCONT);
        return;
    }
    if ((stoppedBy != SIGTTIN && stoppedBy != SIGTTOU) || tcgetpgrp(terminal) != getpgrp()) return;
    if (tcsetpgrp(terminal, child) != 0) return;
    lentTo = child;
    SendToChild(child, SIGCONT);
}

} // namespace

void WatchJobControl() {
    sigemptyset(&watched);
    // An ignored stop signal stays ignored, for conrun and the child alike.
    for (int signal : kStopSignals)
        if (!Ignored(signal)) sigaddset(&watched, signal);
    sigaddset(&watched, SIGCONT);
    sigprocmask(SIG_BLOCK, &watched, nullptr);
    terminal = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

void PassJobControl(DWORD childProcessId) {
    const auto child = static_cast<pid_t>(childProcessId);
    if (lentTo != 0 && lentTo != child) TakeTerminalBack();
    const timespec now{};
    for (int signal; (signal = sigtimedwait(&watched, nullptr, &now)) > 0;) {
        if (signal == SIGCONT) {
            SendToChild(child, SIGCONT);
            continue;
        }
        TakeTerminalBack();
        SendToChild(child, signal);
        StopSelf(signal);
    }
    LendTerminalIfAsked(child);
}

} // namespace conrun
