#include "tools/conrun/end_requests.h"

#include "tools/conrun/exit_status.h"

#include <atomic>
#include <csignal>
#include <initializer_list>

namespace conrun {
namespace {

// The handler runs on whichever thread the signal lands on, the main thread reads it: an atomic,
// lock-free so that a handler may use it.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnEndingSignal(int signal) {
    int none = 0;
    caught.compare_exchange_strong(none, signal);
}

} // namespace

void WatchEndRequests() {
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaction(signal, &action, nullptr);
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
    switch (caught.load()) {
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
