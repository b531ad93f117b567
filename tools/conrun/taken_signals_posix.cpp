/*
 * Blocks the given signals in the calling thread, whose mask threads started later inherit, and
 * gathers them into one growing set.
 */
#include "tools/conrun/taken_signals.h"

namespace conrun {
namespace {

sigset_t EmptySet() {
    sigset_t none;
    sigemptyset(&none);
    return none;
}

sigset_t taken = EmptySet();

} // namespace

void TakeSignals(const sigset_t& signals) {
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    sigorset(&taken, &taken, &signals);
}

const sigset_t& TakenSignals() {
    return taken;
}

} // namespace conrun
