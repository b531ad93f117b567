/*
 * Keeps the first ending signal in one flag, which the handler sets and CaughtSignal returns.
 */
#include "tools/conrun/signals.h"

#include <csignal>
#include <initializer_list>

namespace conrun {
namespace {

volatile std::sig_atomic_t caught = 0;

void OnEndingSignal(int signal) {
    // Later signals leave the first number in place: SIGINT followed by SIGTERM still reads as
    // SIGINT.
    if (caught == 0) caught = signal;
}

} // namespace

void CatchEndingSignals() {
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

int CaughtSignal() {
    return caught;
}

} // namespace conrun
