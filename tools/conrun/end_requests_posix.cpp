#include "tools/conrun/end_requests.h"

#include "tools/conrun/exit_status.h"

#include <csignal>
#include <initializer_list>

namespace conrun {
namespace {

volatile std::sig_atomic_t caught = 0;

void OnEndingSignal(int signal) {
    if (caught == 0) caught = signal;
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
}

int EndRequestStatus() {
    switch (caught) {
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
