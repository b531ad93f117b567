// The signals conrun's main thread takes itself on POSIX (end requests, limits from outside, job
// control): blocked in every thread, they wait in the kernel until taken, and the main thread's
// wait wakes while one of them waits. POSIX only: the _posix and _linux files use it.
#pragma once

#include <csignal>

namespace conrun {

// Blocks the signals and counts them among the taken ones; call before any thread starts.
void TakeSignals(const sigset_t& signals);

// Every signal given to TakeSignals so far.
const sigset_t& TakenSignals();

} // namespace conrun
