#include "tools/conrun/end_requests.h"

#include "tools/conrun/exit_status.h"

#include <atomic>
#include <csignal>
#include <ctime>

namespace conrun {
namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

std::atomic<int> taken{0};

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
    const sigset_t ending = EndingSignals();
    sigprocmask(SIG_BLOCK, &ending, nullptr);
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
    if (taken.load() == 0) {
        const sigset_t ending = EndingSignals();
        const timespec now{};
        if (const int signal = sigtimedwait(&ending, nullptr, &now); signal > 0) taken = signal;
    }
    switch (taken.load()) {
    case 0:
        return 0;
    case SIGHUP:
        return kExitHangUp;
    case SIGQUIT:
        return kExitQuit;
    default:
        return kExitInterrupted;
    }
}

void RunEnded() {}

} // namespace conrun
