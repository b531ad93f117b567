/*
 * Keeps SIGINT and SIGTERM as a flag to poll, which nothing resets.
 */
#include "tools/conrun/interrupts.h"

#include <csignal>

namespace conrun {
namespace {

volatile std::sig_atomic_t interrupted = 0;

void OnInterrupt(int) {
    interrupted = 1;
}

} // namespace

void WatchForInterrupts() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Without SA_RESTART, a blocking call the signal interrupts can fail with EINTR.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool InterruptRequested() {
    return interrupted != 0;
}

void RunEnded() {}

} // namespace conrun
