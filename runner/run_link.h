// What a component and one of its workers share for the length of a run. The worker frees itself
// when it ends, so the component never holds it directly: it asks through the link, under its lock,
// and the worker and its parts reach the component only while the link says the run still
// belongs to it.
#pragma once

#include "runner/run_results.h"

#include <mutex>
#include <utility>

class TConsoleRunner;
class TRunnerThread;

struct TRunLink {
    TRunLink(TConsoleRunner* runner, TRunResults* results) : Runner(runner), Results(results) {}

    // The component and where its results go; touched only through WithComponent.
    TConsoleRunner* const Runner;
    TRunResults* const Results;

    std::mutex Lock;
    // A newer Start took the component's lists, results and watchdog over.
    bool Superseded = false;
    // The component is being destroyed; nothing of it may be touched.
    bool ComponentGone = false;
    // The worker is being freed; the component must not touch it.
    bool Finished = false;
    TRunnerThread* Worker = nullptr;
    // The caller asked for the child's input to be closed once the queue is written.
    bool InputEndRequested = false;

    bool OwnsComponent() const { return !Superseded && !ComponentGone; }

    // Runs action, under the lock, only while this run still owns the component.
    template <typename Action> bool WithComponent(Action&& action) {
        std::lock_guard guard(Lock);
        if (!OwnsComponent()) return false;
        std::forward<Action>(action)();
        return true;
    }
};
