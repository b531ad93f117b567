// How the current or latest run of a component stands: written by the run's worker, read from any
// thread, each a single store (the failure record under its own lock).
#pragma once

#include "runner/run_failure.h"
#include "runner/runner_types.h"

#include <atomic>
#include <mutex>
#include <optional>

struct TRunResults {
    std::atomic<TRunState> RunState{rsStarting};
    std::atomic<DWORD> ResultCode{0};
    std::atomic<TReturnCode> OutputReturnCode{rcCRLF};
    // The running child's process id; 0 before it starts and from when its end is seen.
    std::atomic<DWORD> ProcessId{0};

    // Set as a failed run records its end state; cleared as the next run begins.
    void SetFailure(std::optional<TRunFailure> failure) {
        std::lock_guard guard(FFailureLock);
        FFailure = std::move(failure);
    }
    std::optional<TRunFailure> Failure() const {
        std::lock_guard guard(FFailureLock);
        return FFailure;
    }

private:
    mutable std::mutex FFailureLock;
    std::optional<TRunFailure> FFailure;
};
