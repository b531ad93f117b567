// How the current or latest run of a component stands: written by the run's worker, read from any
// thread, each a single store.
#pragma once

#include "runner/runner_types.h"

#include <atomic>

struct TRunResults {
    std::atomic<TRunState> RunState{rsStarting};
    std::atomic<DWORD> ResultCode{0};
    std::atomic<TReturnCode> OutputReturnCode{rcCRLF};
    // The running child's process id; 0 before it starts and from when its end is seen.
    std::atomic<DWORD> ProcessId{0};
};
