#include "tools/conrun/end_requests.h"

#include "tools/conrun/exit_status.h"
#include "tools/conrun/taken_signals.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <ctime>
#include <iterator>

namespace conrun {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The signals that conrun needs as they are, or that cannot be caught, or that mean a fault.
constexpr int kNeverALimit[] = {0,       SIGKILL, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU,
                                SIGCONT, SIGCHLD, SIGPIPE, SIGILL,  SIGTRAP, SIGABRT,
                                SIGBUS,  SIGFPE,  SIGSEGV, SIGSYS};

std::atomic<int> taken{0};
sigset_t limitSignals;
bool limitTaken = false;

sigset_t EndingSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : kEndingSignals)
        sigaddset(&ending, signal);
    return ending;
}

} // namespace

void WatchEndRequests() {
    // Blocked before any thread exists, so every thread keeps them blocked and they wait in the
    // kernel until taken: a handler runs on whichever thread a signal lands on, and under
    // ThreadSanitizer one that landed while the worker forked the child was lost.
    TakeSignals(EndingSignals());
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
    // Inherited as ignored, SIGCHLD would let the system reap the child before its end is seen.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(SIGCHLD, &standard, nullptr);
}

int EndRequestStatus() {
    // Later requests are taken too: one left waiting would keep waking the main thread.
    const sigset_t ending = EndingSignals();
    const timespec now{};
    for (int signal; (signal = sigtimedwait(&ending, nullptr, &now)) > 0;)
        if (taken.load() == 0) taken = signal;
    const int signal = taken.load();
    return signal == 0 ? 0 : kExitSignalled + signal;
}

void WatchLimitRequests(std::optional<int> endSignal) {
    sigemptyset(&limitSignals);
    sigaddset(&limitSignals, SIGALRM);
    const sigset_t ending = EndingSignals();
    if (endSignal && sigismember(&ending, *endSignal) == 0 &&
        std::find(std::begin(kNeverALimit), std::end(kNeverALimit), *endSignal) ==
            std::end(kNeverALimit))
        sigaddset(&limitSignals, *endSignal);
    TakeSignals(limitSignals);
    // Inherited as ignored, they would be dropped before they could be taken; timeout catches them
    // whatever it inherited, too.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&limitSignals, signal) == 1) sigaction(signal, &standard, nullptr);
}

bool LimitRequested() {
    const timespec now{};
    while (sigtimedwait(&limitSignals, nullptr, &now) > 0)
        limitTaken = true;
    return limitTaken;
}

void RunEnded() {}

} // namespace conrun
