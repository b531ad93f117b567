#include "tools/conrun/end_requests.h"

#include "tools/conrun/exit_status.h"

#include <atomic>
#include <csignal>
#include <pthread.h>

namespace conrun {
namespace {

// The handler runs on whichever thread the signal lands on, the main thread reads it: an atomic,
// lock-free so that a handler may use it.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void OnEndingSignal(int signal) {
    int none = 0;
    caught.compare_exchange_strong(none, signal);
}

void MaskEndingSignals(int how) {
    sigset_t ending;
    sigemptyset(&ending);
    for (int signal : kEndingSignals)
        sigaddset(&ending, signal);
    pthread_sigmask(how, &ending, nullptr);
}

} // namespace

void WatchEndRequests() {
    struct sigaction action {};
    action.sa_handler = OnEndingSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : kEndingSignals)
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

EndRequestsKeptFromNewThreads::EndRequestsKeptFromNewThreads() {
    MaskEndingSignals(SIG_BLOCK);
}

EndRequestsKeptFromNewThreads::~EndRequestsKeptFromNewThreads() {
    MaskEndingSignals(SIG_UNBLOCK);
}

void RunEnded() {}

} // namespace conrun
